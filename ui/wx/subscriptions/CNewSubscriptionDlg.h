#pragma once

// The new-subscription dialog (resource 132, "News Feed Web Service"): a feed's address (the
// clipboard's text or the example feed when it opens), its title, the list it goes into (the
// caller's list labels, the first chosen) and its two options. OK refuses a blank address.

#include "ui/core/subscriptions/SubscriptionForms.h"

#include <vector>

class wxWindow;

class CNewSubscriptionDlg
{
public:
    CNewSubscriptionDlg(const std::vector<CUtf8String>& lists, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; wxID_CANCEL when the resource cannot be loaded.
    int DoModal();
    const CNewSubscription& GetSubscription() const { return m_subscription; }

private:
    wxWindow* m_parent;
    std::vector<CUtf8String> m_lists;
    CNewSubscription m_subscription;
};
