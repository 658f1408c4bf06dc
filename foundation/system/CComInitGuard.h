#pragma once

// Counts living guards process-wide. The guard that raises the count from 0 is the one that would
// set up the component runtime and the one that brings it back to 0 would tear it down; on this
// platform there is nothing to set up, so only the count remains.

#include <cstdint>

class CComInitGuard
{
public:
    CComInitGuard();
    CComInitGuard(const CComInitGuard&);
    CComInitGuard& operator=(const CComInitGuard&) { return *this; }
    virtual ~CComInitGuard();

    // Number of guards alive in the process.
    static std::int32_t GetGuardCount();
};
