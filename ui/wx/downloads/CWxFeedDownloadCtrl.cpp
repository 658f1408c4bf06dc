/*
 * Puts the Download Manager dialog on the screen. A list view over the core's list is attached at
 * the resource placeholder. The buttons, OK and window close all forward to CFeedDownloadCtrl. The
 * core calls back through the IFeedDownloadView overrides to show the torrent button, menus,
 * timers and the BitTorrent window.
 */
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/downloads/CXListCtrlView.h"

#include <wx/button.h>
#include <wx/xrc/xmlres.h>

CWxFeedDownloadCtrl::CWxFeedDownloadCtrl(wxWindow* parent, CDownloadManager* manager,
                                         CFrameMessageRouter* frame)
    : CWxDownloadDialog(parent, kResource, wxSize(760, 440)), m_core(manager, this), m_manager(manager),
      m_frame(frame)
{
    // When the resources failed, nothing is built and m_list stays null; Prepare then returns
    // false before it is used.
    if (!IsLoaded())
        return;
    m_list = new CXListCtrlView(this, wxID_ANY, m_core.GetList());
    m_list->SetHeaderImages(std::unique_ptr<wxImageList>(CreateStripImageList("header235")));
    AttachControl(kList, m_list);
    m_torrentButton = FindControl<wxButton>(kTorrents);
    BindButton(kDelete, [this](wxCommandEvent&) { m_core.OnDeleteButton(); });
    BindButton(kRefresh, [this](wxCommandEvent&) { m_core.OnRefreshButton(); });
    BindButton(kTorrents, [this](wxCommandEvent&) { m_core.OnTorrentButton(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_core.OnOK(); }, wxID_OK);
    // The close is not skipped on, so the default close does not happen; the core decides, as it
    // does for OK.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_core.OnOK(); });
}

CWxFeedDownloadCtrl::~CWxFeedDownloadCtrl()
{
    StopTimer();
    // The lists' views go before the decisions whose lists they show.
    DestroyChildren();
}

int CWxFeedDownloadCtrl::Run()
{
    return Prepare() ? RunModal() : CDialogResource::kDialogFailed;
}

bool CWxFeedDownloadCtrl::Prepare()
{
    if (!IsLoaded())
        return false;
    Layout();
    CentreOnParent();
    // The core takes the list's width after layout, so Layout must run first.
    m_core.OnInitDialog(m_list->GetClientSize().x);
    WidenForColumns(m_list);
    return true;
}

void CWxFeedDownloadCtrl::ShowTorrentButton(bool show)
{
    if (m_torrentButton != nullptr)
    {
        m_torrentButton->Show(show);
        Layout();
    }
}

void CWxFeedDownloadCtrl::ShowContextMenu(const std::vector<unsigned>& greyed)
{
    PopupTransferMenu(greyed, [this](unsigned command) { m_core.OnMenuCommand(command); });
}

void CWxFeedDownloadCtrl::RunTorrentWindow()
{
    // The BitTorrent window opens nested over this one and shares its manager and router.
    CWxTorrentCtrl window(this, m_manager, m_frame);
    window.Run();
}

void CWxFeedDownloadCtrl::FinishCommands()
{
    m_core.GetJobs().WaitUntilIdle();
}
