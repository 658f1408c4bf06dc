#pragma once

// The browser pane: a web view that shows rendered items and web pages. It starts on
// "about:blank"; the pages it finished loading are counted, so a caller can wait for its own page
// rather than for the blank one a new view loads first.

#include "ui/core/IBrowserPanePort.h"

#include <wx/panel.h>
#include <wx/webview.h>

class CWxBrowserPane : public wxPanel, public IBrowserPanePort
{
public:
    explicit CWxBrowserPane(wxWindow* parent, wxWindowID id = wxID_ANY);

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

    // Pages whose load has finished (the first "about:blank" included), and the last one's address.
    int GetLoadedCount() const { return m_loadedCount; }
    const wxString& GetLastLoadedUrl() const { return m_lastLoaded; }

private:
    wxWebView* m_view = nullptr;
    CUtf8String m_address;
    int m_loadedCount = 0;
    wxString m_lastLoaded;
};
