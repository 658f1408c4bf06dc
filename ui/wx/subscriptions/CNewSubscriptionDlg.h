#pragma once

// The new-subscription dialog (resource 132, "News Feed Web Service"): a feed's address (the
// clipboard's text or the example feed when it opens), its title, the list it goes into (the
// caller's list labels, the first chosen) and its two options. OK refuses a blank address.

#include "ui/core/subscriptions/SubscriptionForms.h"
#include "ui/wx/common/CControlId.h"

#include <vector>

class wxWindow;

class CNewSubscriptionDlg
{
public:
    static constexpr const char* kResource = "dialog132";
    static constexpr CControlId kUrl{1004, "url"};
    static constexpr CControlId kTitle{1005, "title"};
    static constexpr CControlId kList{1006, "list"};
    static constexpr CControlId kArchive{1026, "archive"};
    static constexpr CControlId kDownload{1072, "download"};
    static constexpr CControlId kControls[] = {kUrl, kTitle, kList, kArchive, kDownload};

    CNewSubscriptionDlg(const std::vector<CUtf8String>& lists, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    const CNewSubscription& GetSubscription() const { return m_subscription; }

private:
    wxWindow* m_parent;
    std::vector<CUtf8String> m_lists;
    CNewSubscription m_subscription;
};
