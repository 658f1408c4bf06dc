#pragma once

// The News Watch dialog (resource 207, "News Watch Web Service"): a watch's title and keywords,
// both required (the title asked for first).

#include "ui/core/subscriptions/SubscriptionForms.h"
#include "ui/wx/common/CControlId.h"

class wxWindow;

class CNewsWatchDlg
{
public:
    static constexpr const char* kResource = "dialog207";
    static constexpr CControlId kTitle{1067, "title"};
    static constexpr CControlId kKeywords{1066, "keywords"};
    static constexpr CControlId kControls[] = {kTitle, kKeywords};

    // Both texts empty.
    explicit CNewsWatchDlg(wxWindow* parent);
    CNewsWatchDlg(const CNewsWatch& watch, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    const CNewsWatch& GetWatch() const { return m_watch; }

private:
    wxWindow* m_parent;
    CNewsWatch m_watch;
};
