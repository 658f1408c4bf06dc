/*
 * Lists the engine plug-ins in the engines folder, selects the stored engine and shows what the
 * chosen plug-in's GetInfo export reports. Open and SelectEngine both go through LoadEngineInfo,
 * which keeps the library loaded only for that call; only a successful load changes the page's
 * copy of the database settings.
 */
#include "ui/core/preferences/PrefFrameDatabase.h"

#include "dbengine/DbEnginePlugin.h"
#include "foundation/files/DirectoryWalk.h"
#include "foundation/system/CSharedObject.h"
#include "settings/StringTable.h"

#include <cstring>
#include <string>

PrefFrameDatabase::PrefFrameDatabase(const CDatabaseSettings& settings, const CDiskFile& enginesFolder)
    : m_settings(settings), m_enginesFolder(enginesFolder)
{
}

void PrefFrameDatabase::Open()
{
    std::vector<std::string> names;
    // An empty folder path or an unreadable folder leaves the list, the selection and the info
    // text as they were.
    if (m_enginesFolder.GetPath().IsEmpty() ||
        !ReadDirectoryNames(m_enginesFolder.GetPath().GetString(), names))
        return;
    const std::size_t prefix = std::strlen(kPluginPrefix);
    const std::size_t suffix = std::strlen(kPluginSuffix);
    m_engines.clear();
    for (const std::string& name : names)
    {
        // The strict comparison keeps out a file named only "db.so", which would give an empty
        // engine name; "dbsqlite.so", for example, is listed as "sqlite".
        if (name.size() > prefix + suffix && name.compare(0, prefix, kPluginPrefix) == 0 &&
            name.compare(name.size() - suffix, suffix, kPluginSuffix) == 0)
            m_engines.emplace_back(name.substr(prefix, name.size() - prefix - suffix).c_str());
    }
    if (m_engines.empty())
        return;
    // When no engine matches the stored name, the first row stays selected; when several match,
    // the last one wins.
    m_selected = 0;
    for (std::size_t n = 0; n < m_engines.size(); ++n)
    {
        if (m_engines[n].Equals(m_settings.strDatabase))
            m_selected = static_cast<int>(n);
    }
    LoadEngineInfo(m_settings.strDatabase);
}

void PrefFrameDatabase::SelectEngine(int index)
{
    if (index < 0 || index >= static_cast<int>(m_engines.size()))
        return;
    m_selected = index;
    // The selection moves even when loading fails, but the engine name changes only on success.
    if (LoadEngineInfo(m_engines[static_cast<std::size_t>(index)]))
        m_settings.strDatabase = m_engines[static_cast<std::size_t>(index)];
}

bool PrefFrameDatabase::LoadEngineInfo(const CUtf8String& name)
{
    const CUtf8String file = CUtf8String(kPluginPrefix) + name + kPluginSuffix;
    CSharedObject plugin;
    if (!plugin.Load(CDiskFile(m_enginesFolder.GetPath().GetString(), file.GetString())))
    {
        m_info = LoadResourceString(kIdsEngineNotLoaded);
        return false;
    }
    void* symbol = nullptr;
    if (!plugin.GetSymbol("GetInfo", &symbol) || symbol == nullptr)
    {
        m_info = LoadResourceString(kIdsEngineWithoutInfo);
        plugin.Unload();
        return false;
    }
    // GetInfo writes the capability bits into m_flags and returns the description text.
    const char* info = reinterpret_cast<PfnGetInfo>(symbol)(&m_flags);
    // Copied before the library goes: the text belongs to it.
    m_info = info != nullptr ? info : "";
    if ((m_flags & kTakesUser) != 0)
        m_userEditable = true;
    if ((m_flags & kTakesPassword) != 0)
        m_passwordEditable = true;
    plugin.Unload();
    return true;
}
