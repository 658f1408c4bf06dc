#include "ui/wx/browser/CHtmlCtrl.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/wx/common/CommandIds.h"
#include "ui/wx/common/WxText.h"

#include <wx/sizer.h>

#include <webkit2/webkit2.h>

#include <cstring>
#include <strings.h>

namespace
{

constexpr const char* kAppScheme = "app:";
// A page name of its own for each written page: WebKit takes a change of fragment alone for a move
// within the shown page and never finishes it as a load.
constexpr const char* kProgramPageMark = "quenlark-page-";

bool StartsWithNoCase(const wxString& text, const char* prefix)
{
    return text.Lower().StartsWith(prefix);
}

} // namespace

struct CHtmlCtrl::CSourceRequest
{
    std::weak_ptr<CHtmlCtrl*> owner;
    unsigned loadNumber;
};

CHtmlCtrl::CHtmlCtrl(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id), m_self(std::make_shared<CHtmlCtrl*>(this))
{
    m_templateFolder = CDiskFile(GetAppFolder().GetString(), "template").GetPath();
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
    }
    SetSizer(sizer);
}

CHtmlCtrl::~CHtmlCtrl()
{
    *m_self = nullptr;
}

bool CHtmlCtrl::WriteHtml(const CUtf8String& html)
{
    if (m_view == nullptr)
        return false;
    m_programPageBase = wxString("file://") + ToWx(m_templateFolder) + "/" + kProgramPageMark;
    m_historyMove = kNoMove;
    ShowWrittenPage(CHistoryEntry{m_programPageBase + wxString::Format("%u", ++m_pagesWritten), html});
    SendPageFeeds(-1);
    return true;
}

void CHtmlCtrl::ShowWrittenPage(const CHistoryEntry& page)
{
    m_written = page.html;
    m_writing = page;
    m_leftFirstPage = true;
    // Not shown until its load ends: till then the source, the title and app: links are the old page's.
    m_programPageShown = false;
    // Off before the page arrives, so not one of its scripts or handlers runs.
    SetScripts(false);
    m_view->SetPage(ToWx(page.html), page.url);
}

void CHtmlCtrl::Navigate(const CUtf8String& url)
{
    if (m_view == nullptr)
        return;
    m_historyMove = kNoMove;
    m_leftFirstPage = true;
    m_view->LoadURL(ToWx(url));
}

bool CHtmlCtrl::CanGoBack() const
{
    return m_current > 0 && m_current < m_history.size();
}

bool CHtmlCtrl::CanGoForward() const
{
    return m_current + 1 < m_history.size();
}

void CHtmlCtrl::GoBack()
{
    if (CanGoBack())
        MoveInHistory(m_current - 1);
}

void CHtmlCtrl::GoForward()
{
    if (CanGoForward())
        MoveInHistory(m_current + 1);
}

void CHtmlCtrl::MoveInHistory(std::size_t index)
{
    m_historyMove = index;
    const CHistoryEntry entry = m_history[index];
    if (entry.html.IsEmpty())
        m_view->LoadURL(entry.url);
    else
        ShowWrittenPage(entry);
}

void CHtmlCtrl::RecordInHistory(const wxString& url)
{
    if (m_historyMove != kNoMove && m_historyMove < m_history.size() && m_history[m_historyMove].url == url)
    {
        m_current = m_historyMove;
        m_historyMove = kNoMove;
        return;
    }
    m_historyMove = kNoMove;
    if (!m_history.empty())
        m_history.resize(m_current + 1);
    m_history.push_back(CHistoryEntry{url, url == m_writing.url ? m_writing.html : CUtf8String()});
    if (m_history.size() > kMaxHistory)
        m_history.erase(m_history.begin());
    m_current = m_history.size() - 1;
}

bool CHtmlCtrl::GetDocumentSource(CUtf8String& out) const
{
    out = m_programPageShown && !m_written.IsEmpty() ? m_written : m_loadedSource;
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
        if (entry.text != nullptr && strcasecmp(entry.text, text.GetString()) == 0)
        {
            wxCommandEvent command(wxEVT_MENU, ToWxId(entry.command));
            wxPostEvent(GetParent(), command);
        }
    }
}

bool CHtmlCtrl::IsProgramPageUrl(const wxString& url) const
{
    return !m_programPageBase.empty() && url.StartsWith(m_programPageBase);
}

void CHtmlCtrl::SetScripts(bool on)
{
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()));
    webkit_settings_set_enable_javascript(settings, on);
    webkit_settings_set_enable_javascript_markup(settings, on);
}

void CHtmlCtrl::OnNavigating(wxWebViewEvent& event)
{
    const wxString url = event.GetURL();
    if (StartsWithNoCase(url, kAppScheme))
    {
        // Never a load; a command only from the main frame of a page the program wrote.
        event.Veto();
        if (m_programPageShown && event.GetTarget().empty())
            OnAppCommand(ToUtf8(url.Mid(std::strlen(kAppScheme))));
        return;
    }
    if (StartsWithNoCase(url, "javascript:"))
    {
        event.Veto();
        return;
    }
    // Leaving for a program page turns scripts off before it arrives; they come back on only once
    // a web page has replaced it (OnNavigated), so a program page never runs with them on.
    if (event.GetTarget().empty() && IsProgramPageUrl(url))
        SetScripts(false);
}

void CHtmlCtrl::OnNavigated(wxWebViewEvent& event)
{
    if (!event.GetTarget().empty())
        return;
    RecordInHistory(event.GetURL());
    m_programPageShown = IsProgramPageUrl(event.GetURL());
    if (!m_programPageShown)
        SetScripts(true);
}

void CHtmlCtrl::OnNewWindow(wxWebViewEvent& event)
{
    // A link for another window opens here, when it leads to the web.
    const wxString url = event.GetURL();
    if (StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:"))
        m_view->LoadURL(url);
}

void CHtmlCtrl::OnLoaded(wxWebViewEvent& event)
{
    ++m_loadedCount;
    // The first blank page may finish loading after the program has already asked for another.
    if (event.GetURL() == "about:blank" && m_leftFirstPage)
        return;
    m_lastLoaded = event.GetURL();
    m_feeds.clear();
    m_loadedSource.Empty();
    if (IsProgramPageUrl(event.GetURL()))
    {
        m_programPageShown = true;
        ReportFeeds(m_written);
        return;
    }
    // The written page stays: a load that began before it was written may end after it.
    m_programPageShown = false;
    if (m_onLocation)
        m_onLocation(ToUtf8(m_view->GetCurrentURL()));
    // The source comes from the view without waiting for it: the count follows when it is there.
    WebKitWebResource* resource =
        webkit_web_view_get_main_resource(WEBKIT_WEB_VIEW(m_view->GetNativeBackend()));
    if (resource == nullptr)
    {
        SendPageFeeds(0);
        return;
    }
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
            if (control != nullptr && control->m_loadedCount == static_cast<int>(request->loadNumber))
            {
                control->m_loadedSource.Assign(
                    reinterpret_cast<const char*>(bytes != nullptr ? bytes : (guchar*)""), 0,
                    static_cast<unsigned>(length));
                control->ReportFeeds(control->m_loadedSource);
            }
            g_free(bytes);
        },
        request);
}

void CHtmlCtrl::ReportFeeds(const CUtf8String& source)
{
    m_feeds = ScanHeadFeedLinks(source);
    SendPageFeeds(static_cast<long>(m_feeds.size()));
}

void CHtmlCtrl::SendPageFeeds(long count)
{
    if (m_notify != nullptr)
        m_notify->Send(FrameMessages::WM_APP_PAGE_FEEDS, count);
}
