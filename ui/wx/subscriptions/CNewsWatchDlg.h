#pragma once

// The News Watch dialog (resource 207, "News Watch Web Service"): a watch's title and keywords,
// both required (the title asked for first).

#include "ui/core/subscriptions/SubscriptionForms.h"

class wxWindow;

class CNewsWatchDlg
{
public:
    // Both texts empty.
    explicit CNewsWatchDlg(wxWindow* parent);
    CNewsWatchDlg(const CNewsWatch& watch, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    const CNewsWatch& GetWatch() const { return m_watch; }

private:
    wxWindow* m_parent;
    CNewsWatch m_watch;
};
