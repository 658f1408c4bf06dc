#pragma once

// The browser pane: a tool bar (back, forward, stop, refresh, home, search, print, send by mail)
// and the address bar with its history above the HTML view. The tool bar's commands go to the main
// frame like any menu command; the address bar navigates the view itself. The pane is the frame's
// IBrowserPanePort.

#include "ui/core/browser/CAddressHistory.h"
#include "ui/core/frame/IBrowserPanePort.h"
#include "ui/wx/browser/CHtmlCtrl.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

class CFrameMessageRouter;

class CWebBrowserFrame : public wxPanel, public IBrowserPanePort
{
public:
    explicit CWebBrowserFrame(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Navigates the view, shows the address and puts it first in the history.
    void Navigate(const CUtf8String& url) override;
    bool WriteHtml(const CUtf8String& html) override;
    void SetAddressText(const CUtf8String& text) override;
    CUtf8String GetAddressText() const override;
    CUtf8String GetCurrentUrl() const override;
    CUtf8String GetPageTitle() const override;
    bool GetPageSource(CUtf8String& out) const override;
    bool IsBusy() const override;
    bool CanCut() const override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void Stop() override;
    void Reload() override;
    std::vector<CPageFeed> GetPageFeeds() const override;
    void ToggleBrowserBar() override;
    bool IsBrowserBarShown() const override { return m_barShown; }

    // The label of the address band, after a change of the interface language.
    void SetAddressBandText(const CUtf8String& text);
    // Where the view reports its page feeds.
    void SetNotifyRouter(CFrameMessageRouter* router) { m_html->SetNotifyRouter(router); }

    CHtmlCtrl* GetHtmlCtrl() const { return m_html; }
    wxWebView* GetView() const { return m_html->GetView(); }
    wxComboBox* GetAddressBar() const { return m_address; }
    wxToolBar* GetToolBar() const { return m_toolBar; }
    const CAddressHistory& GetHistory() const { return m_history; }
    int GetLoadedCount() const { return m_html->GetLoadedCount(); }
    const wxString& GetLastLoadedUrl() const { return m_html->GetLastLoadedUrl(); }
    // 2 while the focus is in the address bar, else 1 (the view).
    int GetFocusTarget() const;

private:
    void CreateBars();
    void ShowHistory();
    void OnAddressEnter(wxCommandEvent& event);
    void OnAddressChosen(wxCommandEvent& event);

    wxToolBar* m_toolBar = nullptr;
    wxStaticText* m_addressLabel = nullptr;
    wxComboBox* m_address = nullptr;
    wxBoxSizer* m_barSizer = nullptr;
    CHtmlCtrl* m_html = nullptr;
    CAddressHistory m_history;
    bool m_barShown = true;
};
