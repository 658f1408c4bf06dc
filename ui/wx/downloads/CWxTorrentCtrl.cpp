/*
 * Puts the BitTorrent dialog on the screen. Two list views, over the core's torrent list and its
 * detail list, take the places of resource placeholders. Notebook tabs with empty pages choose
 * what the detail list shows. The buttons, OK and close all forward to CTorrentCtrl.
 */
#include "ui/wx/downloads/CWxTorrentCtrl.h"

#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/downloads/CXListCtrlView.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

CWxTorrentCtrl::CWxTorrentCtrl(wxWindow* parent, CDownloadManager* manager, CFrameMessageRouter* frame)
    : CWxDownloadDialog(parent, kResource, wxSize(900, 620)), m_core(manager, frame, this)
{
    if (!IsLoaded())
        return;
    // The row images come from the "torrent242" strip, and the view takes ownership of the image
    // list.
    m_list = new CXListCtrlView(this, wxID_ANY, m_core.GetList());
    m_list->SetRowImages(std::unique_ptr<wxImageList>(CreateStripImageList("torrent242")));
    AttachControl(kList, m_list);
    m_details = new CXListCtrlView(this, wxID_ANY, m_core.GetDetails());
    AttachControl(kDetails, m_details);

    // The tabs only choose what the detail list below them shows: their pages stay empty.
    m_tabs = FindControl<wxNotebook>(kTabs);
    // A missing notebook marks the resources as failed, so Prepare refuses and the window is never
    // shown without the handlers below.
    if (m_tabs == nullptr)
        return;
    for (const CUtf8String& name : CTorrentCtrl::GetTabNames())
        m_tabs->AddPage(new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(-1, 0)), ToWx(name));
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // The selection is the tab's index in GetTabNames order; Skip lets the notebook finish its
        // own handling.
        m_core.OnTabSelected(event.GetSelection());
        event.Skip();
    });

    BindButton(kOpen, [this](wxCommandEvent&) { m_core.OnOpenButton(); });
    BindButton(kRefresh, [this](wxCommandEvent&) { m_core.OnRefreshButton(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_core.OnOK(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_core.OnOK(); });
}

CWxTorrentCtrl::~CWxTorrentCtrl()
{
    StopTimer();
    // The lists' views go before the decisions whose lists they show.
    DestroyChildren();
}

int CWxTorrentCtrl::Run()
{
    return Prepare() ? RunModal() : CDialogResource::kDialogFailed;
}

bool CWxTorrentCtrl::Prepare()
{
    if (!IsLoaded())
        return false;
    Layout();
    CentreOnParent();
    m_core.OnInitDialog();
    // Only the torrent list widens the window; the detail list's columns are not measured.
    WidenForColumns(m_list);
    return true;
}

void CWxTorrentCtrl::ShowContextMenu(const std::vector<unsigned>& greyed)
{
    PopupTransferMenu(greyed, [this](unsigned command) { m_core.OnMenuCommand(command); });
}

void CWxTorrentCtrl::FinishCommands()
{
    m_core.GetJobs().WaitUntilIdle();
}
