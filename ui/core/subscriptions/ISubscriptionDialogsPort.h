#pragma once

// The subscription dialogs as a port: channel properties, new subscription, news watch, open URL
// and the list chooser. Each runs modally and checks its own fields (SubscriptionForms.h); the
// frame's handlers do the work with what an OK hands back. The window layer attaches its dialogs to
// the frame (CFrameServices); without them every dialog answers "cancelled".

#include "foundation/text/CUtf8String.h"
#include "ui/core/subscriptions/SubscriptionForms.h"

#include <vector>

class ISubscriptionDialogsPort
{
public:
    virtual ~ISubscriptionDialogsPort() = default;
    // The channel properties dialog opened on `channel` (an empty URL: the clipboard's or the
    // example feed). True on OK, `channel` then holding what was accepted.
    virtual bool EditChannel(CChannelProperties& channel) = 0;
    // The new-subscription dialog offering the list labels in their order (the first chosen when
    // it opens). True on OK.
    virtual bool NewSubscription(const std::vector<CUtf8String>& lists, CNewSubscription& subscription) = 0;
    // The news watch dialog opened on `watch`. True on OK.
    virtual bool EditNewsWatch(CNewsWatch& watch) = 0;
    // The Open URL dialog. True on OK, `url` then holding the address typed.
    virtual bool OpenUrl(CUtf8String& url) = 0;
    // The list chooser ("Add Subscription to List"; a caption given replaces its own): the index
    // of the chosen label, -1 when cancelled.
    virtual int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) = 0;
};

// The dialogs attached to the frame, or ones that answer "cancelled" when none are (`attached`
// null).
ISubscriptionDialogsPort& GetSubscriptionDialogs(ISubscriptionDialogsPort* attached);
