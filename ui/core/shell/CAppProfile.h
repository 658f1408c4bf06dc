#pragma once

// The application's profile in the registry store: values by section and entry under
// "Software\Tamsor - Quenlark RSS Reader\Quenlark" of the current user (the recent-file list, the
// interface language).

#include "foundation/text/CUtf8String.h"

class CAppProfile
{
public:
    static constexpr const char16_t* kRegistryKey = u"Software\\Tamsor - Quenlark RSS Reader\\Quenlark";

    // The user's registry store, or the store in this file (tests).
    CAppProfile();
    explicit CAppProfile(const CUtf8String& storePath);

    // `fallback` when the entry is missing or holds no number.
    int GetInt(const char* section, const char* entry, int fallback) const;
    bool WriteInt(const char* section, const char* entry, int value);
    CUtf8String GetString(const char* section, const char* entry, const CUtf8String& fallback) const;
    bool WriteString(const char* section, const char* entry, const CUtf8String& value);
    bool DeleteEntry(const char* section, const char* entry);

private:
    CUtf8String m_storePath; // empty: the user's store
};
