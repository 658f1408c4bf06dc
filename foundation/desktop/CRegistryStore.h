#pragma once

// The program's registry: a small store of string values of our own, kept in one XML file
// ($XDG_CONFIG_HOME/Quenlark/registry.xml, else $HOME/.config/Quenlark/registry.xml). Values are
// keyed by a root, a key path and a value name, as in a registry:
//   - key paths are components separated by '\' (a registry separator, not a file path one:
//     a component may hold '/'); empty components are dropped;
//   - key paths and value names compare without regard to ASCII case; the empty name is the key's
//     default value;
//   - a key exists when it was created or when a key below it exists.
// Every operation reads the file afresh, so several store objects (and processes) see each other's
// writes, and every change rewrites it through a temporary file renamed into place. One lock
// serialises all stores of the process. A file that cannot be parsed is moved aside (".broken")
// rather than overwritten.

#include "foundation/text/CUtf8String.h"

#include <cstdint>
#include <string>

enum class RegistryRoot
{
    CurrentUser,
    ClassesRoot,
    LocalMachine,
};

// An opened key: a root and a key path in the store's form.
struct RegistryKey
{
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::u16string path;
};

class CRegistryStore
{
public:
    // The user's store at GetDefaultPath().
    CRegistryStore();
    explicit CRegistryStore(const char* filePath);

    static CUtf8String GetDefaultPath();
    const CUtf8String& GetFilePath() const { return m_filePath; }

    // False when the key does not exist (a root always exists).
    bool OpenKey(RegistryRoot root, const std::u16string& path, RegistryKey& key) const;
    // Opens the key, creating it and its parents when missing; false when the store cannot be
    // written.
    bool CreateKey(RegistryRoot root, const std::u16string& path, RegistryKey& key);
    // Removes the key with every key below it; false for a root or a missing key.
    bool DeleteKey(RegistryRoot root, const std::u16string& path);

    // Writes a string value into an existing key.
    bool SetString(const RegistryKey& key, const std::u16string& name, const std::u16string& text);
    // False when the key or the value is missing.
    bool GetString(const RegistryKey& key, const std::u16string& name, std::u16string& text) const;
    // Byte size of a string value's data: two bytes per UTF-16 unit, no terminator counted.
    bool GetValueSize(const RegistryKey& key, const std::u16string& name, std::uint32_t& bytes) const;
    bool DeleteValue(const RegistryKey& key, const std::u16string& name);

private:
    CUtf8String m_filePath;
};
