/*
 * Builds the browser pane as the bar sizer (toolbar from kButtons, address label and address combo
 * box) stacked above a CHtmlCtrl, and forwards most IBrowserPanePort calls to that control or to
 * its web view. Toolbar buttons get the toolkit ids of their frame commands, so their clicks
 * travel up to the parents as command events; only print is handled on the bar itself. Entering an
 * address navigates, records it in CAddressHistory and refills the dropdown, while picking a
 * dropdown entry navigates without touching the history. The control's location handler keeps the
 * address text in step with each finished load, and cut, copy and paste go to whichever of the
 * address bar and the view holds the focus.
 */
#include "ui/wx/browser/CWebBrowserFrame.h"

#include "settings/StringTable.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/artprov.h>
#include <wx/sizer.h>

namespace
{

// Edge length in pixels of the toolbar bitmaps, used both for the bar's bitmap size and for the
// size of the art requested.
constexpr int kButtonSize = 24;

struct CButton
{
    unsigned command; // 0: the view prints, no frame command
    const char* art;
    unsigned tip; // a string-table number
};

// The order here is the order of the buttons on the bar; the entry with command 0 gets wxID_PRINT
// and the handler bound in CreateBars.
const CButton kButtons[] = {
    {FrameCommandIds::kBrowserBack, wxART_GO_BACK, kIdsBrowserBack},
    {FrameCommandIds::kBrowserForward, wxART_GO_FORWARD, kIdsBrowserForward},
    {FrameCommandIds::kBrowserStop, wxART_STOP, kIdsBrowserStop},
    {FrameCommandIds::kBrowserRefresh, wxART_REFRESH, kIdsBrowserRefresh},
    {FrameCommandIds::kBrowserHome, wxART_GO_HOME, kIdsBrowserHome},
    {FrameCommandIds::kBrowserSearch, wxART_FIND, kIdsBrowserSearch},
    {0, wxART_PRINT, kIdsBrowserPrint},
    {FrameCommandIds::kBrowserSendEmail, "mail-forward", kIdsBrowserSendEmail},
};

} // namespace

CWebBrowserFrame::CWebBrowserFrame(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    // The control is made before CreateBars and the sizer so that both can use it; the handler
    // captures this and puts each finished load's address into the address bar.
    m_html = new CHtmlCtrl(this);
    m_html->SetLocationHandler([this](const CUtf8String& url) { SetAddressText(url); });
    // CreateBars sets m_barSizer, which must exist before it is added to the pane's sizer below.
    CreateBars();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_barSizer, 0, wxEXPAND);
    sizer->Add(m_html, 1, wxEXPAND);
    SetSizer(sizer);
}

void CWebBrowserFrame::CreateBars()
{
    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_HORIZONTAL);
    m_toolBar->SetToolBitmapSize(wxSize(kButtonSize, kButtonSize));
    for (const CButton& button : kButtons)
    {
        // Frame commands become toolkit ids through ToWxId; the print entry takes wxID_PRINT, so
        // the Bind below catches only that tool.
        const int id = button.command != 0 ? ToWxId(button.command) : wxID_PRINT;
        const wxString tip = LoadWxString(button.tip);
        m_toolBar->AddTool(
            id, tip, wxArtProvider::GetBitmap(button.art, wxART_TOOLBAR, wxSize(kButtonSize, kButtonSize)),
            tip);
    }
    m_toolBar->Realize();
    // Bound only for wxID_PRINT; the other tools' events are not handled here and go on to the
    // parent windows.
    m_toolBar->Bind(
        wxEVT_TOOL,
        [this](wxCommandEvent&) {
            if (GetView() != nullptr)
                GetView()->Print();
        },
        wxID_PRINT);

    m_addressLabel = new wxStaticText(this, wxID_ANY, ToWx(LoadResourceString(kIdsAddressBand)));
    // wxTE_PROCESS_ENTER makes Enter in the box raise wxEVT_TEXT_ENTER, which OnAddressEnter
    // handles.
    m_address = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                               wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_address->Bind(wxEVT_TEXT_ENTER, &CWebBrowserFrame::OnAddressEnter, this);
    m_address->Bind(wxEVT_COMBOBOX, &CWebBrowserFrame::OnAddressChosen, this);

    m_barSizer = new wxBoxSizer(wxHORIZONTAL);
    m_barSizer->Add(m_toolBar, 0, wxALIGN_CENTER_VERTICAL);
    m_barSizer->Add(m_addressLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    m_barSizer->Add(m_address, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
}

void CWebBrowserFrame::ShowHistory()
{
    // Clear empties the text as well as the list, so the text is saved first and put back with
    // ChangeValue, which raises no text event.
    const wxString text = m_address->GetValue();
    m_address->Clear();
    for (const CUtf8String& entry : m_history.GetEntries())
        m_address->Append(ToWx(entry));
    m_address->ChangeValue(text);
}

void CWebBrowserFrame::OnAddressEnter(wxCommandEvent&)
{
    // Spaces at both ends are dropped; a blank entry navigates nowhere and is not recorded.
    const CUtf8String url = ToUtf8(m_address->GetValue().Strip(wxString::both));
    if (!url.IsEmpty())
        Navigate(url);
}

void CWebBrowserFrame::OnAddressChosen(wxCommandEvent& event)
{
    // A history entry: navigated to, the history left as it is.
    const int chosen = event.GetSelection();
    // The selection can be negative when nothing is chosen, and the bound check keeps a list out
    // of step with the history from indexing past its end.
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < m_history.GetEntries().size())
    {
        const CUtf8String url = m_history.GetEntries()[static_cast<std::size_t>(chosen)];
        m_address->ChangeValue(ToWx(url));
        // The control's Navigate is called directly, not this class's Navigate, so the history is
        // not reordered by a pick.
        m_html->Navigate(url);
    }
}

void CWebBrowserFrame::Navigate(const CUtf8String& url)
{
    // Without a view nothing is recorded either, so the history holds only addresses that were
    // sent to the view.
    if (GetView() == nullptr)
        return;
    m_html->Navigate(url);
    // ShowHistory rebuilds the dropdown and restores the old text, so the new address is set only
    // after it.
    m_history.Add(url);
    ShowHistory();
    m_address->ChangeValue(ToWx(url));
}

bool CWebBrowserFrame::WriteHtml(const CUtf8String& html)
{
    return m_html->WriteHtml(html);
}

void CWebBrowserFrame::SetAddressText(const CUtf8String& text)
{
    m_address->ChangeValue(ToWx(text));
}

CUtf8String CWebBrowserFrame::GetAddressText() const
{
    return ToUtf8(m_address->GetValue());
}

CUtf8String CWebBrowserFrame::GetCurrentUrl() const
{
    // Empty while there is no view.
    return GetView() != nullptr ? ToUtf8(GetView()->GetCurrentURL()) : CUtf8String();
}

CUtf8String CWebBrowserFrame::GetPageTitle() const
{
    // The title kept by the control, not asked of the view.
    return m_html->GetTitle();
}

bool CWebBrowserFrame::GetPageSource(CUtf8String& out) const
{
    return m_html->GetDocumentSource(out);
}

bool CWebBrowserFrame::IsBusy() const
{
    return GetView() != nullptr && GetView()->IsBusy();
}

int CWebBrowserFrame::GetFocusTarget() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    // Walks from the focused window up through its parents, so focus in a child of the combo box
    // still counts as the address bar; with no focused window (null) the result is 1.
    for (const wxWindow* window = focus; window != nullptr; window = window->GetParent())
    {
        if (window == m_address)
            return 2;
    }
    return 1;
}

// The web view answers whether it can cut, copy or paste only by running a nested event loop,
// which must never happen inside the menus' state updates: for the view they are offered while it
// exists, and one the page cannot take does nothing. The address bar answers for itself.
bool CWebBrowserFrame::CanCut() const
{
    return GetFocusTarget() == 2 ? m_address->CanCut() : GetView() != nullptr;
}

bool CWebBrowserFrame::CanCopy() const
{
    return GetFocusTarget() == 2 ? m_address->CanCopy() : GetView() != nullptr;
}

bool CWebBrowserFrame::CanPaste() const
{
    // With the focus in the address bar, paste is offered without asking the clipboard.
    return GetFocusTarget() == 2 || GetView() != nullptr;
}

void CWebBrowserFrame::Cut()
{
    if (GetFocusTarget() == 2)
        m_address->Cut();
    else if (GetView() != nullptr)
        GetView()->Cut();
}

void CWebBrowserFrame::Copy()
{
    if (GetFocusTarget() == 2)
        m_address->Copy();
    else if (GetView() != nullptr)
        GetView()->Copy();
}

void CWebBrowserFrame::Paste()
{
    if (GetFocusTarget() == 2)
        m_address->Paste();
    else if (GetView() != nullptr)
        GetView()->Paste();
}

void CWebBrowserFrame::GoBack()
{
    m_html->GoBack();
}

void CWebBrowserFrame::GoForward()
{
    m_html->GoForward();
}

bool CWebBrowserFrame::CanGoBack() const
{
    return m_html->CanGoBack();
}

bool CWebBrowserFrame::CanGoForward() const
{
    return m_html->CanGoForward();
}

void CWebBrowserFrame::Stop()
{
    if (GetView() != nullptr)
        GetView()->Stop();
}

void CWebBrowserFrame::Reload()
{
    if (GetView() != nullptr)
        GetView()->Reload();
}

std::vector<CPageFeed> CWebBrowserFrame::GetPageFeeds() const
{
    // A copy of the feeds the control found in the last page loaded.
    return m_html->GetFoundFeeds();
}

void CWebBrowserFrame::ToggleBrowserBar()
{
    m_barShown = !m_barShown;
    // Hides or shows the bar sizer's items, recursing into them, and Layout lets the view take or
    // give back their height.
    GetSizer()->Show(m_barSizer, m_barShown, /*recursive=*/true);
    Layout();
}

void CWebBrowserFrame::SetAddressBandText(const CUtf8String& text)
{
    m_addressLabel->SetLabel(ToWx(text));
    // Layout again because the label's new width moves the address box beside it.
    Layout();
}
