#pragma once

// The channel properties dialog (resource 130, "News Feed Web Service"): a feed's address, title,
// its two options and refresh interval. An empty address opens as the clipboard's text or the
// example feed; OK refuses a blank address and an interval that is no whole number.

#include "ui/core/subscriptions/SubscriptionForms.h"
#include "ui/wx/common/CControlId.h"

class wxWindow;

class CChannelPropDlg
{
public:
    static constexpr const char* kResource = "dialog130";
    static constexpr CControlId kUrl{1004, "url"};
    static constexpr CControlId kTitle{1005, "title"};
    static constexpr CControlId kArchive{1026, "archive"};
    static constexpr CControlId kDownload{1072, "download"};
    static constexpr CControlId kInterval{1118, "interval"};
    static constexpr CControlId kIntervalUnit{1119, "interval-unit"};
    static constexpr CControlId kControls[] = {kUrl, kTitle, kArchive, kDownload, kInterval, kIntervalUnit};

    // Empty texts, both options clear, interval 0.
    explicit CChannelPropDlg(wxWindow* parent);
    CChannelPropDlg(const CChannelProperties& channel, wxWindow* parent);

    // wxID_OK or wxID_CANCEL; CDialogResource::kDialogFailed (reported) when its resources are damaged.
    int DoModal();
    // After wxID_OK: what was accepted (trimmed texts, the interval in minutes).
    const CChannelProperties& GetChannel() const { return m_channel; }

private:
    wxWindow* m_parent;
    CChannelProperties m_channel;
};
