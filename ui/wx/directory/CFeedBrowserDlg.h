#pragma once

// "News Feeds Directory Service" (resource 208): the directories of the directory list as a tree of
// outline folders and feeds; adding, refreshing and removing directories, viewing a node's source
// and subscribing a feed go to the main frame as messages. What it decides is CFeedBrowserCore.

class CFrameMessageRouter;
class wxWindow;

class CFeedBrowserDlg
{
public:
    CFeedBrowserDlg(CFrameMessageRouter& frame, wxWindow* parent);

    // wxID_OK (Close, the list written when it changed) or wxID_CANCEL; wxID_CANCEL when the
    // resource cannot be loaded.
    int DoModal();

private:
    CFrameMessageRouter& m_frame;
    wxWindow* m_parent;
};
