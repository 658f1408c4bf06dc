#pragma once

// The browser pane's address history: the addresses navigated to, newest first, at most
// kMaxEntries (the oldest drop out).

#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <vector>

class CAddressHistory
{
public:
    static constexpr std::size_t kMaxEntries = 20;

    // Puts `url` first.
    void Add(const CUtf8String& url);
    const std::vector<CUtf8String>& GetEntries() const { return m_entries; }

private:
    std::vector<CUtf8String> m_entries;
};
