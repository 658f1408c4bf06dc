/*
 * Reads and writes named profile values through a CRegistryStore under the current user. Each call
 * opens the store again from m_storePath. It turns the section into a key path below kRegistryKey
 * and the entry into a UTF-16 value name. When a key or value is missing, the call answers false
 * or the fallback. The integer calls go through the string calls as decimal text.
 */
#include "ui/core/shell/CAppProfile.h"

#include "foundation/desktop/CRegistryStore.h"

#include <charconv>
#include <string>

namespace
{

std::u16string Wide(const char* utf8)
{
    const CUtf8String text(utf8);
    return std::u16string(text.GetWide());
}

std::u16string SectionPath(const char* section)
{
    // For the section "Recent File List", the key is kRegistryKey, a backslash, then that name.
    return std::u16string(CAppProfile::kRegistryKey) + u"\\" + Wide(section);
}

CRegistryStore OpenStore(const CUtf8String& path)
{
    // An empty path opens the default store; a set path opens the store at that path.
    return path.IsEmpty() ? CRegistryStore() : CRegistryStore(path.GetString());
}

} // namespace

CAppProfile::CAppProfile() = default;

CAppProfile::CAppProfile(const CUtf8String& storePath) : m_storePath(storePath) {}

CUtf8String CAppProfile::GetString(const char* section, const char* entry, const CUtf8String& fallback) const
{
    const CRegistryStore store = OpenStore(m_storePath);
    RegistryKey key;
    std::u16string value;
    if (!store.OpenKey(RegistryRoot::CurrentUser, SectionPath(section), key) ||
        !store.GetString(key, Wide(entry), value))
        return fallback;
    return CUtf8String(value.c_str());
}

bool CAppProfile::WriteString(const char* section, const char* entry, const CUtf8String& value)
{
    CRegistryStore store = OpenStore(m_storePath);
    RegistryKey key;
    // CreateKey makes the section on the first write. Reads and deletes, by contrast, fail when
    // the section is absent.
    return store.CreateKey(RegistryRoot::CurrentUser, SectionPath(section), key) &&
           store.SetString(key, Wide(entry), std::u16string(value.GetWide()));
}

int CAppProfile::GetInt(const char* section, const char* entry, int fallback) const
{
    const CUtf8String text = GetString(section, entry, CUtf8String());
    int value = 0;
    const char* end = text.GetString() + text.GetLength();
    const auto result = std::from_chars(text.GetString(), end, value);
    // The whole text must be a number within int's range. "42" gives 42, while "", "42x", " 42" or
    // a value beyond int's range give the fallback.
    return text.IsEmpty() || result.ec != std::errc() || result.ptr != end ? fallback : value;
}

bool CAppProfile::WriteInt(const char* section, const char* entry, int value)
{
    return WriteString(section, entry, CUtf8String(std::to_string(value).c_str()));
}

bool CAppProfile::DeleteEntry(const char* section, const char* entry)
{
    CRegistryStore store = OpenStore(m_storePath);
    RegistryKey key;
    // This returns false when the section key cannot be opened or when DeleteValue fails.
    return store.OpenKey(RegistryRoot::CurrentUser, SectionPath(section), key) &&
           store.DeleteValue(key, Wide(entry));
}
