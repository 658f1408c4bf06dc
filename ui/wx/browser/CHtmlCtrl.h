#pragma once

// The HTML view of the browser pane, on the toolkit's web view (WebKitGTK): HTML written straight
// into the view, the page's source, "app:" links that become commands, the context-menu switch,
// the page title, and after every load the scan of the page's head for announced feeds, whose count
// goes to the frame as WM_APP_PAGE_FEEDS. A link leading to a feed is handed to the frame to subscribe
// rather than shown as text. What a page may do (CNavigationPolicy) and the way back
// and forward (CNavigationHistory) are decided in ui/core; this control applies them to the view.

#include "feeds/CHeadLinkSink.h"
#include "foundation/text/CUtf8String.h"
#include "ui/core/browser/CNavigationHistory.h"
#include "ui/core/browser/CNavigationPolicy.h"

#include <wx/panel.h>
#include <wx/webview.h>

#include <functional>
#include <memory>
#include <vector>

class CFrameMessageRouter;

class CHtmlCtrl : public wxPanel
{
public:
    // An "app:" command: the text after "app:" (compared without case) and the command number
    // posted to the parent window.
    struct CAppCommand
    {
        const char* text;
        unsigned command;
    };
    // The address of every finished load.
    using LocationHandler = std::function<void(const CUtf8String& url)>;

    CHtmlCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CHtmlCtrl() override;

    // Writes `html` as the shown page, its base the program's "template" folder; sends the notify
    // router WM_APP_PAGE_FEEDS with -1. False without a view.
    bool WriteHtml(const CUtf8String& html);
    void Navigate(const CUtf8String& url);
    // The written HTML while that page is shown, else the source of the last page loaded; false
    // (empty) when there is none yet.
    bool GetDocumentSource(CUtf8String& out) const;
    const CUtf8String& GetTitle() const { return m_title; }
    const std::vector<CPageFeed>& GetFoundFeeds() const { return m_feeds; }

    void SetCommandTable(std::vector<CAppCommand> table) { m_commands = std::move(table); }
    void SetNotifyRouter(CFrameMessageRouter* router) { m_notify = router; }
    void SetLocationHandler(LocationHandler handler) { m_onLocation = std::move(handler); }
    // True: the browser's own context menu is not shown.
    void SetContextMenuOff(bool off);
    // Where written pages find their files; the program's "template" folder unless set.
    void SetTemplateFolder(const CUtf8String& folder) { m_templateFolder = folder; }

    // Back and forward through the pages shown, written ones included (the view's own history
    // cannot bring a written page back).
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();

    wxWebView* GetView() const { return m_view; }
    // Whether the page shown is one the program wrote.
    bool IsProgramPageShown() const { return m_policy.IsProgramPageShown(); }
    // Loads finished since creation (the first "about:blank" included), and the last one's address.
    int GetLoadedCount() const { return m_loadedCount; }
    const wxString& GetLastLoadedUrl() const { return m_lastLoaded; }

protected:
    // An "app:" link of a program page: posts each matching command of the table to the parent.
    virtual void OnAppCommand(const CUtf8String& text);

private:
    struct CSourceRequest;

    void ShowWrittenPage(const CNavigationHistory::CPage& page);
    // A step through the history: a written page is written again, any other loaded again.
    void ShowHistoryPage(const CNavigationHistory::CPage* page);

    // The view's policy signal: an answer that is a feed is not shown but subscribed to (the frame's
    // WM_APP_SUBSCRIBE_URL). TRUE when it was decided here.
    static int OnDecidePolicy(void* view, void* decision, int type, CHtmlCtrl* self);
    void OnNavigating(wxWebViewEvent& event);
    void OnNavigated(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    void SetScripts(bool on);
    void ReportFeeds(const CUtf8String& source);
    void SendPageFeeds(long count);

    wxWebView* m_view = nullptr;
    std::vector<CAppCommand> m_commands;
    CFrameMessageRouter* m_notify = nullptr;
    LocationHandler m_onLocation;
    CUtf8String m_templateFolder;
    CUtf8String m_written;
    bool m_leftFirstPage = false;
    CUtf8String m_loadedSource;
    CUtf8String m_title;
    std::vector<CPageFeed> m_feeds;
    CNavigationPolicy m_policy;
    CNavigationHistory m_history;
    int m_loadedCount = 0;
    wxString m_lastLoaded;
    // Source requests still running when the control goes find it gone through this.
    std::shared_ptr<CHtmlCtrl*> m_self;
};
