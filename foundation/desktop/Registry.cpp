/*
 * Each helper builds its own store at the default path, so every call reads the file afresh.
 */
#include "foundation/desktop/Registry.h"

bool RegWriteString(RegistryRoot root, const std::u16string& subkey, const std::u16string& name,
                    const std::u16string& text)
{
    CRegistryStore store;
    RegistryKey key;
    // Opening comes first, so a key that already exists is used as it is; CreateKey runs only for
    // a missing key.
    if (!store.OpenKey(root, subkey, key) && !store.CreateKey(root, subkey, key))
        return false;
    return store.SetString(key, name, text);
}

bool RegReadString(const RegistryKey& key, const std::u16string& name, std::u16string& out)
{
    out.clear();
    return CRegistryStore().GetString(key, name, out);
}

bool RegCreateKeyPath(RegistryRoot root, const std::u16string& subkey)
{
    CRegistryStore store;
    RegistryKey key;
    return store.OpenKey(root, subkey, key) || store.CreateKey(root, subkey, key);
}
