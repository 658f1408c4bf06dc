#pragma once

// "News Feeds Directory Service" (resource 208): the directories of the directory list as a tree of
// outline folders and feeds; adding, refreshing and removing directories, viewing a node's source
// and subscribing a feed go to the main frame as messages. What it decides is CFeedBrowserCore.

#include "ui/wx/common/CControlId.h"

class CFrameMessageRouter;
class wxWindow;

class CFeedBrowserDlg
{
public:
    static constexpr const char* kResource = "dialog208";
    static constexpr CControlId kDirectory{1073, "directory"};
    static constexpr CControlId kAddress{1075, "address"};
    static constexpr CControlId kAdd{1074, "add"};
    static constexpr CControlId kRefresh{1076, "refresh"};
    static constexpr CControlId kSubscribe{1077, "subscribe"};
    static constexpr CControlId kControls[] = {kDirectory, kAddress, kAdd, kRefresh, kSubscribe};

    CFeedBrowserDlg(CFrameMessageRouter& frame, wxWindow* parent);

    // wxID_OK (Close, the list written when it changed) or wxID_CANCEL; CDialogResource::kDialogFailed
    // (reported) when its resources are damaged.
    int DoModal();

private:
    CFrameMessageRouter& m_frame;
    wxWindow* m_parent;
};
