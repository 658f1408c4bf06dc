/*
 * Holds one process-wide dialog port; the release store and acquire load let another thread see it
 * as it was set.
 */
#include "ui/core/directory/IDirectoryDialogPort.h"

#include <atomic>

namespace
{

std::atomic<IDirectoryDialogPort*> g_port{nullptr};

} // namespace

void SetDirectoryDialogPort(IDirectoryDialogPort* port)
{
    g_port.store(port, std::memory_order_release);
}

IDirectoryDialogPort* GetDirectoryDialogPort()
{
    return g_port.load(std::memory_order_acquire);
}
