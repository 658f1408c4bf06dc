#pragma once

// Keeps the XML library initialised while any guard lives. Every XML wrapper is a guard; the main
// frame holds one for the whole run so that the library is not set up and torn down per file.

#include <cstdint>

class CXercesPlatformGuard
{
public:
    CXercesPlatformGuard();
    // A copy is one more living guard.
    CXercesPlatformGuard(const CXercesPlatformGuard& other);
    CXercesPlatformGuard& operator=(const CXercesPlatformGuard&) { return *this; }
    virtual ~CXercesPlatformGuard();

    // Number of guards alive in the process.
    static std::int32_t GetGuardCount();
    // How often the library has been initialised since the process started.
    static std::uint32_t GetInitializeCount();
};
