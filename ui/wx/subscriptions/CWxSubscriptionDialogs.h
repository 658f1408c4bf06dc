#pragma once

// The subscription dialogs as the frame's decisions ask for them (ISubscriptionDialogsPort), over
// the window given; Open URL offers the browser pane's address history.

#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

class CAddressHistory;
class wxWindow;

class CWxSubscriptionDialogs final : public ISubscriptionDialogsPort
{
public:
    // The history may be null (none is offered).
    CWxSubscriptionDialogs(wxWindow* parent, const CAddressHistory* history)
        : m_parent(parent), m_history(history)
    {
    }

    bool EditChannel(CChannelProperties& channel) override;
    bool NewSubscription(const std::vector<CUtf8String>& lists, CNewSubscription& subscription) override;
    bool EditNewsWatch(CNewsWatch& watch) override;
    bool OpenUrl(CUtf8String& url) override;
    int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) override;

private:
    wxWindow* m_parent;
    const CAddressHistory* m_history;
};
