#include "ui/core/opml/IOpmlDialogPort.h"

#include <atomic>

namespace
{

class CCancelledDialogs final : public IOpmlDialogPort
{
public:
    bool ImportFile(const std::vector<CUtf8String>&, const CUtf8String&, std::vector<CUtf8String>&,
                    int&) override
    {
        return false;
    }
    int ChooseList(const std::vector<CUtf8String>&, const CUtf8String&) override { return -1; }
};

std::atomic<IOpmlDialogPort*> g_port{nullptr};

} // namespace

void SetOpmlDialogPort(IOpmlDialogPort* port)
{
    g_port.store(port, std::memory_order_release);
}

IOpmlDialogPort& GetOpmlDialogPort()
{
    static CCancelledDialogs cancelled;
    IOpmlDialogPort* port = g_port.load(std::memory_order_acquire);
    return port != nullptr ? *port : cancelled;
}
