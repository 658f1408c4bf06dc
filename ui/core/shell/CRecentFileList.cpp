/*
 * Keeps the recent paths in memory between Load and Save. Add keeps them newest first, free of
 * duplicates and at most kSize long.
 */
#include "ui/core/shell/CRecentFileList.h"

#include <algorithm>
#include <string>

namespace
{

std::string EntryName(int index)
{
    // Entry names count from one, so index 0 is "File1".
    return "File" + std::to_string(index + 1);
}

} // namespace

void CRecentFileList::Load(const CAppProfile& profile)
{
    m_entries.clear();
    for (int i = 0; i < kSize; ++i)
    {
        const CUtf8String path = profile.GetString(kSection, EntryName(i).c_str(), CUtf8String());
        // Empty or missing entries are skipped, so gaps close up: if only File3 is set, it loads
        // as the first entry.
        if (!path.IsEmpty())
            m_entries.push_back(path);
    }
}

bool CRecentFileList::Save(CAppProfile& profile) const
{
    bool saved = true;
    for (int i = 0; i < kSize; ++i)
    {
        const std::string name = EntryName(i);
        if (i < static_cast<int>(m_entries.size()))
            saved = profile.WriteString(kSection, name.c_str(), m_entries[i]) && saved;
        else
            profile.DeleteEntry(kSection, name.c_str());
    }
    return saved;
}

void CRecentFileList::Add(const CUtf8String& path)
{
    if (path.IsEmpty())
        return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&path](const CUtf8String& entry) { return entry.Equals(path); }),
                    m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    // A fifth path drops the last one, which is the oldest.
    if (static_cast<int>(m_entries.size()) > kSize)
        m_entries.resize(kSize);
}
