#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

#include <atomic>

namespace
{

class CCancelledDialogs final : public ISubscriptionDialogsPort
{
public:
    bool EditChannel(CChannelProperties&) override { return false; }
    bool NewSubscription(const std::vector<CUtf8String>&, CNewSubscription&) override { return false; }
    bool EditNewsWatch(CNewsWatch&) override { return false; }
    bool OpenUrl(CUtf8String&) override { return false; }
    int ChooseList(const std::vector<CUtf8String>&, const CUtf8String&) override { return -1; }
};

std::atomic<ISubscriptionDialogsPort*> g_port{nullptr};

} // namespace

void SetSubscriptionDialogsPort(ISubscriptionDialogsPort* port)
{
    g_port.store(port, std::memory_order_release);
}

ISubscriptionDialogsPort& GetSubscriptionDialogsPort()
{
    static CCancelledDialogs cancelled;
    ISubscriptionDialogsPort* port = g_port.load(std::memory_order_acquire);
    return port != nullptr ? *port : cancelled;
}
