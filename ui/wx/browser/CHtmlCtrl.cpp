/*
 * Hosts a WebKit-backed web view in a panel and stands between it and the program: pages the
 * program writes, URLs it loads, and back and forward steps through the control's own history.
 * Navigation events pass through m_policy, which decides vetoes, app commands and when scripts go
 * on or off, while m_history records where the main frame went. After each load the control
 * reports the page's head feed links to the frame through m_notify, fetching a loaded page's
 * source asynchronously. A WebKit policy hook stops feed answers from being shown and asks the
 * frame to subscribe to them instead.
 */
#include "ui/wx/browser/CHtmlCtrl.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/sizer.h>

#include <webkit2/webkit2.h>

#include <strings.h>

namespace
{

// Answers that are feeds (or may be: feeds are often served as plain XML). A page shows them as a
// wall of text; the program subscribes to them instead.
bool IsFeedResponse(const char* mimeType)
{
    // Each type must match the whole string, ignoring case, so a type with parameters such as
    // "text/xml; charset=utf-8" does not match.
    static const char* const kTypes[] = {
        "application/rss+xml",  "application/atom+xml", "application/rdf+xml", "application/xml", "text/xml",
        "application/x-rss+xml"};
    if (mimeType == nullptr)
        return false;
    for (const char* type : kTypes)
    {
        if (strcasecmp(mimeType, type) == 0)
            return true;
    }
    return false;
}

} // namespace

struct CHtmlCtrl::CSourceRequest
{
    // A weak reference to a shared slot that holds the control. The destructor nulls the slot, so
    // a fetch that ends after destruction finds no control.
    std::weak_ptr<CHtmlCtrl*> owner;
    // The value of m_loadedCount when the fetch began; the answer is dropped if another load has
    // happened since.
    unsigned loadNumber;
};

CHtmlCtrl::CHtmlCtrl(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id), m_self(std::make_shared<CHtmlCtrl*>(this))
{
    m_templateFolder = CDiskFile(GetAppFolder().GetString(), "template").GetPath();
    // New may return null; every method that uses the view checks for that first.
    m_view = wxWebView::New(this, wxID_ANY, "about:blank");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view != nullptr)
    {
        sizer->Add(m_view, 1, wxEXPAND);
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlCtrl::OnNavigating, this);
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATED, &CHtmlCtrl::OnNavigated, this);
        m_view->Bind(wxEVT_WEBVIEW_LOADED, &CHtmlCtrl::OnLoaded, this);
        m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CHtmlCtrl::OnNewWindow, this);
        m_view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED,
                     [this](wxWebViewEvent& event) { m_title = ToUtf8(event.GetString()); });
        // The toolkit decides navigations and new windows; the answer's type is decided here.
        g_signal_connect(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()), "decide-policy",
                         G_CALLBACK(&CHtmlCtrl::OnDecidePolicy), this);
    }
    SetSizer(sizer);
}

CHtmlCtrl::~CHtmlCtrl()
{
    *m_self = nullptr;
    if (m_view != nullptr)
        g_signal_handlers_disconnect_by_data(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()), this);
}

int CHtmlCtrl::OnDecidePolicy(void*, void* decision, int type, CHtmlCtrl* self)
{
    // FALSE leaves the decision to WebKit; only the main resource of the main frame with a feed
    // type is taken over.
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
        return FALSE;
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    if (answer == nullptr || !IsFeedResponse(webkit_uri_response_get_mime_type(answer)))
        return FALSE;
    const CUtf8String url(webkit_uri_response_get_uri(answer));
    // The answer is ignored, so the view never displays the feed.
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    // Subscribing opens dialogs: not inside the view's own signal.
    self->CallAfter([self, url]() {
        if (self->m_notify != nullptr)
            self->m_notify->Send(FrameMessages::WM_APP_SUBSCRIBE_URL, 0, 0, url);
    });
    // TRUE tells WebKit this decision has been handled.
    return TRUE;
}

bool CHtmlCtrl::WriteHtml(const CUtf8String& html)
{
    if (m_view == nullptr)
        return false;
    m_history.CancelStep();
    ShowWrittenPage(CNavigationHistory::CPage{m_policy.NewProgramPageUrl(m_templateFolder), html});
    // A written page first reports -1; OnLoaded sends the real count from the written HTML once
    // the page has loaded.
    SendPageFeeds(-1);
    return true;
}

void CHtmlCtrl::ShowWrittenPage(const CNavigationHistory::CPage& page)
{
    m_written = page.html;
    m_history.SetWrittenPage(page);
    // Set so that OnLoaded skips a late finish of the first about:blank page.
    m_leftFirstPage = true;
    m_policy.OnWritingPage();
    // Off before the page arrives, so not one of its scripts or handlers runs.
    SetScripts(false);
    m_view->SetPage(ToWx(page.html), ToWx(page.url));
}

void CHtmlCtrl::Navigate(const CUtf8String& url)
{
    if (m_view == nullptr)
        return;
    m_history.CancelStep();
    m_leftFirstPage = true;
    m_policy.OnOwnNavigation();
    m_view->LoadURL(ToWx(url));
}

bool CHtmlCtrl::CanGoBack() const
{
    return m_history.CanGoBack();
}

bool CHtmlCtrl::CanGoForward() const
{
    return m_history.CanGoForward();
}

void CHtmlCtrl::GoBack()
{
    ShowHistoryPage(m_history.StepBack());
}

void CHtmlCtrl::GoForward()
{
    ShowHistoryPage(m_history.StepForward());
}

void CHtmlCtrl::ShowHistoryPage(const CNavigationHistory::CPage* page)
{
    if (page == nullptr || m_view == nullptr)
        return;
    // The page is copied first: ShowWrittenPage writes to m_history, which could change what the
    // pointer points to.
    const CNavigationHistory::CPage shown = *page;
    // A page without HTML was a loaded URL and is loaded again; a page with HTML is written again,
    // with its scripts off.
    if (shown.html.IsEmpty())
    {
        m_policy.OnOwnNavigation();
        m_view->LoadURL(ToWx(shown.url));
    }
    else
        ShowWrittenPage(shown);
}

bool CHtmlCtrl::GetDocumentSource(CUtf8String& out) const
{
    // For a program page the written HTML stands as the source. Otherwise it is the source fetched
    // after the last load, which is empty until that fetch ends, and then the result is false.
    out = m_policy.IsProgramPageShown() && !m_written.IsEmpty() ? m_written : m_loadedSource;
    return !out.IsEmpty();
}

void CHtmlCtrl::SetContextMenuOff(bool off)
{
    if (m_view != nullptr)
        m_view->EnableContextMenu(!off);
}

void CHtmlCtrl::OnAppCommand(const CUtf8String& text)
{
    for (const CAppCommand& entry : m_commands)
    {
        // Matching ignores case, entries without text are skipped, and every matching entry posts
        // its command, not just the first.
        if (entry.text != nullptr && strcasecmp(entry.text, text.GetString()) == 0)
        {
            wxCommandEvent command(wxEVT_MENU, ToWxId(entry.command));
            // The command is posted to the parent, so it runs later as an ordinary menu command.
            wxPostEvent(GetParent(), command);
        }
    }
}

void CHtmlCtrl::SetScripts(bool on)
{
    // Every caller reaches this only when the view exists.
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()));
    webkit_settings_set_enable_javascript(settings, on);
    webkit_settings_set_enable_javascript_markup(settings, on);
}

void CHtmlCtrl::OnNavigating(wxWebViewEvent& event)
{
    const CNavigationPolicy::CNavigating decision =
        m_policy.OnNavigating(ToUtf8(event.GetURL()), /*mainFrame=*/event.GetTarget().empty());
    if (decision.veto)
        event.Veto();
    if (decision.runCommand)
        OnAppCommand(decision.command);
    if (decision.scriptsOff)
        SetScripts(false);
}

void CHtmlCtrl::OnNavigated(wxWebViewEvent& event)
{
    // Navigations inside subframes are neither recorded nor allowed to turn the scripts on.
    if (!event.GetTarget().empty())
        return;
    const CUtf8String url = ToUtf8(event.GetURL());
    m_history.Record(url);
    if (m_policy.OnNavigated(url))
        SetScripts(true);
}

void CHtmlCtrl::OnNewWindow(wxWebViewEvent& event)
{
    // Only URLs the policy lets open in the pane are loaded, in this same view; every other
    // new-window request is dropped.
    if (CNavigationPolicy::OpensInPane(ToUtf8(event.GetURL())))
        m_view->LoadURL(event.GetURL());
}

void CHtmlCtrl::OnLoaded(wxWebViewEvent& event)
{
    // The count goes up before the blank check, so even a skipped blank load makes any pending
    // source fetch stale.
    ++m_loadedCount;
    // The first blank page may finish loading after the program has already asked for another.
    if (event.GetURL() == "about:blank" && m_leftFirstPage)
        return;
    m_lastLoaded = event.GetURL();
    m_feeds.clear();
    m_loadedSource.Empty();
    m_policy.OnLoaded(ToUtf8(event.GetURL()));
    if (m_policy.IsProgramPageShown())
    {
        ReportFeeds(m_written);
        return;
    }
    // The written page stays: a load that began before it was written may end after it.
    if (m_onLocation)
        m_onLocation(ToUtf8(m_view->GetCurrentURL()));
    // The source comes from the view without waiting for it: the count follows when it is there.
    WebKitWebResource* resource =
        webkit_web_view_get_main_resource(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()));
    if (resource == nullptr)
    {
        // With no main resource there is no source to scan, so the count is 0 at once.
        SendPageFeeds(0);
        return;
    }
    // The callback takes ownership of the request and frees it through its unique_ptr.
    auto* request = new CSourceRequest{m_self, static_cast<unsigned>(m_loadedCount)};
    webkit_web_resource_get_data(
        resource, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<CSourceRequest> request(static_cast<CSourceRequest*>(data));
            gsize length = 0;
            guchar* bytes =
                webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(object), result, &length, nullptr);
            const std::shared_ptr<CHtmlCtrl*> owner = request->owner.lock();
            CHtmlCtrl* control = owner != nullptr ? *owner : nullptr;
            // The source is kept only while the control exists and no later load has happened; a
            // request numbered 3 that ends when the count is 4 is dropped.
            if (control != nullptr && control->m_loadedCount == static_cast<int>(request->loadNumber))
            {
                // A null answer is treated as empty text.
                control->m_loadedSource.Assign(
                    reinterpret_cast<const char*>(bytes != nullptr ? bytes : (guchar*)""), 0,
                    static_cast<unsigned>(length));
                control->ReportFeeds(control->m_loadedSource);
            }
            // The bytes are freed in every case, kept or dropped.
            g_free(bytes);
        },
        request);
}

void CHtmlCtrl::ReportFeeds(const CUtf8String& source)
{
    m_feeds = ScanHeadFeedLinks(source);
    // The count sent is the number of head feed links found, which can be 0.
    SendPageFeeds(static_cast<long>(m_feeds.size()));
}

void CHtmlCtrl::SendPageFeeds(long count)
{
    // Nothing is sent while m_notify is null.
    if (m_notify != nullptr)
        m_notify->Send(FrameMessages::WM_APP_PAGE_FEEDS, count);
}
