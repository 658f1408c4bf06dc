/*
 * Each guard constructed, copies included, adds one to a process-wide atomic count, and each
 * destructor removes one; assignment leaves the count alone.
 */
#include "foundation/system/CComInitGuard.h"

#include <atomic>

namespace
{

std::atomic<std::int32_t> g_guardCount{0};

} // namespace

CComInitGuard::CComInitGuard()
{
    g_guardCount.fetch_add(1);
}

CComInitGuard::CComInitGuard(const CComInitGuard&) : CComInitGuard() {}

CComInitGuard::~CComInitGuard()
{
    g_guardCount.fetch_sub(1);
}

std::int32_t CComInitGuard::GetGuardCount()
{
    return g_guardCount.load();
}
