#pragma once

// The channel properties dialog (resource 130, "News Feed Web Service"): a feed's address, title,
// its two options and refresh interval. An empty address opens as the clipboard's text or the
// example feed; OK refuses a blank address and an interval that is no whole number.

#include "ui/core/subscriptions/SubscriptionForms.h"

class wxWindow;

class CChannelPropDlg
{
public:
    // Empty texts, both options clear, interval 0.
    explicit CChannelPropDlg(wxWindow* parent);
    CChannelPropDlg(const CChannelProperties& channel, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    // After wxID_OK: what was accepted (trimmed texts, the interval in minutes).
    const CChannelProperties& GetChannel() const { return m_channel; }

private:
    wxWindow* m_parent;
    CChannelProperties m_channel;
};
