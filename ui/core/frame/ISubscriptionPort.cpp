/*
 * Holds one process-wide subscription port; the release store and acquire load let any thread read
 * it once set.
 */
#include "ui/core/frame/ISubscriptionPort.h"

#include <atomic>

namespace
{
std::atomic<ISubscriptionPort*> g_port{nullptr};
}

void SetSubscriptionPort(ISubscriptionPort* port)
{
    g_port.store(port, std::memory_order_release);
}

ISubscriptionPort* GetSubscriptionPort()
{
    return g_port.load(std::memory_order_acquire);
}
