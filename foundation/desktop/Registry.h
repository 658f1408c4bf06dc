#pragma once

// Registry helpers over the user's registry store (CRegistryStore.h).

#include "foundation/desktop/CRegistryStore.h"

#include <string>

// Opens `subkey` under `root`, creating it when missing, and writes `text` as the string value
// `name` (its data size is two bytes per UTF-16 unit, no terminator). False when the key can
// neither be opened nor created, or the value cannot be written.
bool RegWriteString(RegistryRoot root, const std::u16string& subkey, const std::u16string& name,
                    const std::u16string& text);
// `out` emptied, then the string value `name` of an opened key; false when it is missing.
bool RegReadString(const RegistryKey& key, const std::u16string& name, std::u16string& out);
// Opens the key, creating it (and its parents) when missing.
bool RegCreateKeyPath(RegistryRoot root, const std::u16string& subkey);
