/*
 * Chooses and installs the interface language. Candidates come from the stored profile value, the
 * user's locale name and the system locale file, and each is tried through TryLanguage until
 * LoadLanguagePack reads a pack and installs its texts as process-wide string overrides. m_current
 * and m_packFolder record the installed pack; LoadBuiltInLanguage and the destructor clear the
 * overrides again. The Language menu is built from EnumLanguages, and a menu choice enumerates the
 * same folder again so its index picks the same pack, stores it in the profile and shows the
 * restart message.
 */
#include "ui/core/shell/CUiLanguage.h"

#include "foundation/files/CDiskFile.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/shell/CAppProfile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <list>
#include <string>

namespace
{

// These are in order of precedence, and FileLocaleName's values array follows this order index for
// index.
const char* const kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// The locale a locale file sets ("LANG=de_DE.UTF-8", quotes allowed), by the variables' order of
// precedence.
std::string FileLocaleName(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::string values[std::size(kLocaleVariables)];
    // A later line for the same variable replaces an earlier one; a file that cannot be opened
    // reads no lines and yields an empty string.
    while (std::getline(file, line))
    {
        for (std::size_t n = 0; n < std::size(kLocaleVariables); ++n)
        {
            const std::string prefix = std::string(kLocaleVariables[n]) + "=";
            // rfind at position 0 is a starts-with test, and the prefix includes '=', so a line
            // "LANGUAGE=x" does not match "LANG=".
            if (line.rfind(prefix, 0) != 0)
                continue;
            std::string value = line.substr(prefix.size());
            // Every double quote is dropped, not only an enclosing pair: LANG="de_DE.UTF-8" gives
            // de_DE.UTF-8.
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            values[n] = value;
        }
    }
    // The first non-empty value by precedence wins: with LANG=de_DE and LC_MESSAGES=fr_FR the
    // result is fr_FR.
    for (const std::string& value : values)
    {
        if (!value.empty())
            return value;
    }
    return std::string();
}

} // namespace

CUiLanguage::CUiLanguage(CAppProfile& profile, const CUtf8String& languagesFolder,
                         const CUtf8String& systemLocaleFile)
    : m_profile(profile), m_languagesFolder(languagesFolder), m_systemLocaleFile(systemLocaleFile)
{
}

CUiLanguage::~CUiLanguage()
{
    // Only a pack put in place by this object is undone; while the built-in texts are active the
    // overrides are left alone.
    if (m_current != 0)
        LoadBuiltInLanguage();
}

std::vector<LangId> CUiLanguage::GetCandidates() const
{
    std::vector<LangId> candidates;
    const int stored = m_profile.GetInt(kProfileSection, kProfileEntry, 0);
    // A value outside 1..0xFFFF, including the default 0 when nothing is stored, is not a
    // candidate.
    if (stored > 0 && stored <= 0xFFFF)
        candidates.push_back(static_cast<LangId>(stored));
    const char* user = GetMessageLocaleName();
    for (const std::string& name :
         {std::string(user != nullptr ? user : ""), FileLocaleName(m_systemLocaleFile.GetString())})
    {
        // A name whose id is 0 adds nothing; the same id can appear twice and is then simply tried
        // twice.
        const LangId id = LangIdFromLocaleName(name.c_str());
        if (id != 0)
            candidates.push_back(id);
    }
    return candidates;
}

void CUiLanguage::LoadBestLanguage()
{
    for (LangId id : GetCandidates())
    {
        if (TryLanguage(id))
            return;
    }
}

bool CUiLanguage::TryLanguage(LangId id)
{
    const unsigned primary = PrimaryLangId(id);
    // This short-circuits at the first pack that loads, so the exact id wins over the neutral and
    // default variants of its primary language.
    return LoadLanguagePack(id) || LoadLanguagePack(MakeLangId(primary, kSubLangNeutral)) ||
           LoadLanguagePack(MakeLangId(primary, kSubLangDefault));
}

CUtf8String CUiLanguage::PackFolder(LangId id) const
{
    const CUtf8String abbreviation = GetLanguageAbbreviation(id);
    if (abbreviation.IsEmpty() || m_languagesFolder.IsEmpty())
        return CUtf8String();
    return CDiskFile(m_languagesFolder.GetString(), abbreviation.GetString()).GetPath();
}

bool CUiLanguage::LoadLanguagePack(LangId id)
{
    // An id that is already installed is not reloaded; id 0 is excluded so it never matches the
    // built-in state.
    if (id != 0 && id == m_current)
        return true;
    const CUtf8String folder = PackFolder(id);
    CUiLanguagePack pack;
    // The pack is read whole before anything changes, so a failure leaves the overrides, m_current
    // and m_packFolder as they were.
    if (folder.IsEmpty() || !pack.Load(folder))
        return false;
    SetResourceStringOverrides(pack.GetTexts());
    // The pack's declared language wins over the id asked for, so m_current can differ from id.
    m_current = pack.GetLanguage() != 0 ? pack.GetLanguage() : id;
    m_packFolder = folder;
    return true;
}

void CUiLanguage::LoadBuiltInLanguage()
{
    SetResourceStringOverrides({});
    m_current = 0;
    m_packFolder = CUtf8String();
}

void CUiLanguage::EnumLanguages(std::vector<LangId>& out) const
{
    out.clear();
    std::list<CDiskFile> entries;
    // An empty languages folder, or one that cannot be listed, gives an empty list.
    if (m_languagesFolder.IsEmpty() || !CDiskFile(m_languagesFolder.GetString()).List(entries))
        return;
    // Sorting by full path keeps the order, and with it each menu command's index, the same
    // between calls.
    entries.sort([](const CDiskFile& a, const CDiskFile& b) {
        return std::string(a.GetPath().GetString()) < b.GetPath().GetString();
    });
    for (const CDiskFile& entry : entries)
    {
        CUiLanguagePack pack;
        // Only subfolders whose pack loads and declares a language id are listed.
        if (CDiskFile::IsDirectoryPath(entry.GetPath().GetString()) && pack.Load(entry.GetPath()) &&
            pack.GetLanguage() != 0)
            out.push_back(pack.GetLanguage());
    }
}

CUtf8String CUiLanguage::GetLanguageDisplayName(LangId id)
{
    CUtf8String name = GetLanguageNativeName(id);
    if (name.IsEmpty())
        name = GetLanguageEnglishName(id);
    if (name.IsEmpty())
        name << std::to_string(id).c_str() << " - ???";
    return name;
}

std::vector<CLanguageMenuEntry> CUiLanguage::BuildLanguageMenu() const
{
    std::vector<LangId> languages;
    EnumLanguages(languages);
    std::vector<CLanguageMenuEntry> entries;
    // Only 256 entries fit the command range 0x6F00..0x6FFF; any further language gets no menu
    // entry.
    for (std::size_t n = 0; n < languages.size() && kFirstLanguageCommand + n <= kLastLanguageCommand; ++n)
    {
        CLanguageMenuEntry entry;
        entry.command = kFirstLanguageCommand + static_cast<unsigned>(n);
        entry.label = GetLanguageDisplayName(languages[n]);
        // With no pack in use, kBuiltInLanguage is compared, so the English pack's entry is
        // checked.
        entry.checked = languages[n] == (m_current != 0 ? m_current : kBuiltInLanguage);
        entries.push_back(entry);
    }
    return entries;
}

void CUiLanguage::OnSwitchLanguage(std::size_t index)
{
    std::vector<LangId> languages;
    EnumLanguages(languages);
    // The index is a position in a fresh enumeration of the same sorted list the menu was built
    // from.
    if (index >= languages.size())
        return;
    const LangId chosen = languages[index];
    m_profile.WriteInt(kProfileSection, kProfileEntry, chosen);
    // The message in the chosen language, read from its pack alone: the texts in use stay as
    // they are until the next start.
    CUiLanguagePack pack;
    // GetText falls back to the built-in string when the pack lacks it; when the pack cannot load,
    // LoadResourceString supplies the text instead.
    const CUtf8String text = pack.Load(PackFolder(chosen)) ? pack.GetText(kIdsRestartToSwitchLanguage)
                                                           : LoadResourceString(kIdsRestartToSwitchLanguage);
    GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk | kMessageBoxIconInformation);
}
