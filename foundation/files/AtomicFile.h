#pragma once

// Whole-file writes that a crash or a concurrent reader never sees half done.

#include "foundation/text/CUtf8String.h"

#include <string_view>
#include <sys/types.h>

// Whether a write is flushed to disk before it replaces the file: Durable keeps the new contents
// or the old ones through a power cut; Cache spares the flush, for a file that only saves work and
// may as well come back empty.
enum class WriteDurability
{
    Durable,
    Cache
};

// Writes `data` to `path` through a temporary file in the same folder (".<name>.<8 hex>.tmp"),
// flushed to disk (unless `durability` is Cache) and renamed into place. A symbolic link stays and its target
// is replaced. A file that exists keeps its permission bits; a new one gets `mode` less the umask. False on
// failure, with the system's reason in `error` (when given); the old file is untouched.
bool WriteFileAtomically(const char* path, std::string_view data, mode_t mode = 0666,
                         CUtf8String* error = nullptr, WriteDurability durability = WriteDurability::Durable);

// The same, but only when the file does not already hold exactly `data`: an unchanged file keeps
// its bytes and its modification time. Missing parent folders are created. `written` (when given)
// tells whether the file was written.
bool WriteFileIfChanged(const char* path, std::string_view data, mode_t mode = 0666,
                        CUtf8String* error = nullptr, bool* written = nullptr,
                        WriteDurability durability = WriteDurability::Durable);
