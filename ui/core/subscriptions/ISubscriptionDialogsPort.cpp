#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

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

} // namespace

ISubscriptionDialogsPort& GetSubscriptionDialogs(ISubscriptionDialogsPort* attached)
{
    // One function-local instance serves every call that has no attached dialogs.
    static CCancelledDialogs cancelled;
    return attached != nullptr ? *attached : cancelled;
}
