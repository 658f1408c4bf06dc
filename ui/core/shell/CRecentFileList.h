#pragma once

// The recent-file list of the File menu: the last four files opened, newest first, kept in the
// application profile's "Recent File List" section as "File1" to "File4".

#include "ui/core/shell/CAppProfile.h"

#include <vector>

class CRecentFileList
{
public:
    static constexpr int kSize = 4;
    static constexpr const char* kSection = "Recent File List";

    void Load(const CAppProfile& profile);
    // Entries beyond the list's length are removed.
    bool Save(CAppProfile& profile) const;
    // Puts the path first; one already listed moves up, the oldest drops out.
    void Add(const CUtf8String& path);
    const std::vector<CUtf8String>& GetEntries() const { return m_entries; }

private:
    std::vector<CUtf8String> m_entries;
};
