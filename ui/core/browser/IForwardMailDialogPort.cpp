#include "ui/core/browser/IForwardMailDialogPort.h"

#include <atomic>

namespace
{

class CCancelledDialog final : public IForwardMailDialogPort
{
public:
    bool Run(CUtf8String&, bool&) override { return false; }
};

std::atomic<IForwardMailDialogPort*> g_port{nullptr};

} // namespace

void SetForwardMailDialogPort(IForwardMailDialogPort* port)
{
    g_port.store(port, std::memory_order_release);
}

IForwardMailDialogPort& GetForwardMailDialogPort()
{
    static CCancelledDialog cancelled;
    IForwardMailDialogPort* port = g_port.load(std::memory_order_acquire);
    return port != nullptr ? *port : cancelled;
}
