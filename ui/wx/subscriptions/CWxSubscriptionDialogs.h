#pragma once

// The subscription dialogs as the frame's decisions ask for them (ISubscriptionDialogsPort), with
// the main window as their parent; and the frame's subscriptions (CFrameSubscriptions) as the
// program's subscription port.

#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

class CMainFrame;

class CWxSubscriptionDialogs final : public ISubscriptionDialogsPort
{
public:
    explicit CWxSubscriptionDialogs(CMainFrame& frame) : m_frame(frame) {}

    bool EditChannel(CChannelProperties& channel) override;
    bool NewSubscription(const std::vector<CUtf8String>& lists, CNewSubscription& subscription) override;
    bool EditNewsWatch(CNewsWatch& watch) override;
    bool OpenUrl(CUtf8String& url) override;
    int ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption) override;

    // Installs both ports for the frame; null takes them back.
    static void Install(CMainFrame* frame);

private:
    CMainFrame& m_frame;
};
