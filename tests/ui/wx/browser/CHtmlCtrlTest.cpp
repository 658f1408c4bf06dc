/*
 * Tests the browser pane's HTML control inside a CWebBrowserFrame placed on a plain wxFrame,
 * contrasting pages the program writes with pages it navigates to: what scripts and "app:" links
 * may do in each, history across both kinds, local file links and the address bar. The fixture
 * builds the frame, records every menu command that reaches it in m_commands and every page-feeds
 * notification in m_pageFeeds, and waits for the control's first load before each test runs. Tests
 * write or navigate, then pump events until load counts, titles or flags reach the expected
 * values. ClickTop sends real mouse input to the view's top, where LinkPage puts its link.
 */
#include "ui/wx/browser/CHtmlCtrl.h"
#include "ui/wx/browser/CWebBrowserFrame.h"
#include "ui/wx/common/CommandIds.h"

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

// The whole top of the page is one link, so a click there follows it.
std::string LinkPage(const std::string& title, const std::string& href, const std::string& extra = "")
{
    // The head carries one RSS alternate link, which is what GetPageFeeds reports as the page's
    // single feed; the link block is 120 px high, so ClickTop's point 40,40 inside the view falls
    // on it.
    return "<html><head><title>" + title +
           "</title><link rel=\"alternate\" type=\"application/rss+xml\" title=\"Its feed\" "
           "href=\"/feed.xml\">"
           "</head><body style=\"margin:0\">"
           "<a href=\"" +
           href + "\" style=\"display:block;height:120px;background:#3070d0\">follow</a>" + extra +
           "</body></html>";
}

// What a stranger's page might try: a script, an error handler, a load handler and a script link,
// each of which would change the title if it ran.
const std::string kHostileParts = "<script>document.title='script ran'</script>"
                                  "<img src=\"missing:picture\" onerror=\"document.title='onerror ran'\">"
                                  "<svg onload=\"document.title='onload ran'\"></svg>"
                                  "<a id=\"js\" href=\"javascript:document.title='link ran'\">js</a>";

class HtmlCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame sits at 0,0 with a known size, so the view's screen position, and with it the
        // simulated click, is predictable.
        m_frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(0, 0), wxSize(640, 480));
        // Each menu command reaching the frame is stored as the frame command id FromWxId gives,
        // so a test sees exactly which commands a click produced.
        m_frame->Bind(wxEVT_MENU,
                      [this](wxCommandEvent& event) { m_commands.push_back(FromWxId(event.GetId())); });
        m_browser = new CWebBrowserFrame(m_frame);
        m_html = m_browser->GetHtmlCtrl();
        // The temporary folder also holds the local files the file-link test writes.
        m_html->SetTemplateFolder(m_templates.Path().c_str());
        // Only "refresh" is mapped, to kRefreshNow; a written page's "app:refresh" link must
        // produce that command and nothing else.
        m_html->SetCommandTable({{"refresh", FrameCommandIds::kRefreshNow}});
        // Each page-feeds notification is kept by its wParam, so tests can check the sequence of
        // values.
        m_router.Register(FrameMessages::WM_APP_PAGE_FEEDS, [this](const CFrameCall& call) -> std::intptr_t {
            m_pageFeeds.push_back(static_cast<long>(call.wParam));
            return 0;
        });
        m_browser->SetNotifyRouter(&m_router);
        m_frame->Show();
        // The control loads a first page once shown; waiting for it and clearing m_pageFeeds
        // leaves every test with a load count of at least 1 and no notifications recorded.
        ASSERT_TRUE(PumpUntil([this] { return m_html->GetLoadedCount() >= 1; }));
        m_pageFeeds.clear();
    }
    void TearDown() override { m_frame->Destroy(); }

    // The count is absolute, so callers pass the count they took before plus the loads they
    // expect, and a load counts only once the browser is no longer busy.
    bool WaitLoaded(int count)
    {
        return PumpUntil([&] { return m_html->GetLoadedCount() >= count && !m_browser->IsBusy(); });
    }
    // Clicks the top of the page, then lets the view answer.
    void ClickTop()
    {
        // The pointer moves to 40,40 inside the view in screen coordinates; ClickTop returns at
        // once, and callers pump events to see the result.
        wxUIActionSimulator simulator;
        simulator.MouseMove(m_browser->GetView()->GetScreenPosition() + wxPoint(40, 40));
        simulator.MouseClick();
    }

    TempDir m_templates;
    HttpTestServer m_server;
    CFrameMessageRouter m_router;
    wxFrame* m_frame = nullptr;
    CWebBrowserFrame* m_browser = nullptr;
    CHtmlCtrl* m_html = nullptr;
    std::vector<unsigned> m_commands;
    std::vector<long> m_pageFeeds;
};

TEST_F(HtmlCtrlTest, WrittenPagesRunNoScriptAndTheirAppLinksRunCommands)
{
    const int before = m_html->GetLoadedCount();
    ASSERT_TRUE(m_browser->WriteHtml(LinkPage("Written", "app:refresh", kHostileParts).c_str()));
    ASSERT_TRUE(WaitLoaded(before + 1));
    EXPECT_TRUE(m_html->IsProgramPageShown());
    ASSERT_TRUE(PumpUntil([this] { return std::string(m_html->GetTitle().GetString()) == "Written"; }));
    ASSERT_EQ(1u, m_browser->GetPageFeeds().size());
    // m_pageFeeds was cleared in SetUp, so these two values come from this written page's load
    // alone.
    EXPECT_EQ((std::vector<long>{-1, 1}), m_pageFeeds);
    CUtf8String source;
    ASSERT_TRUE(m_browser->GetPageSource(source));
    EXPECT_TRUE(source.Contains("app:refresh"));

    ClickTop();
    ASSERT_TRUE(PumpUntil([this] { return !m_commands.empty(); }));
    EXPECT_EQ(std::vector<unsigned>{FrameCommandIds::kRefreshNow}, m_commands);
    // No handler or script ran, and the "app:" link went nowhere.
    EXPECT_STREQ("Written", m_html->GetTitle().GetString());
    EXPECT_TRUE(m_html->IsProgramPageShown());
    // The load count is unchanged since the write: the click ran a command without loading any
    // page.
    EXPECT_EQ(before + 1, m_html->GetLoadedCount());
}

TEST_F(HtmlCtrlTest, EachWrittenPageLoadsInTurnAndIsTheSourceShown)
{
    // Item after item is written into the pane: every one must finish as a load of its own.
    for (const char* title : {"First", "Second", "Third"})
    {
        const int before = m_html->GetLoadedCount();
        ASSERT_TRUE(m_browser->WriteHtml(LinkPage(title, "app:refresh", "").c_str()));
        ASSERT_TRUE(WaitLoaded(before + 1)) << title;
        CUtf8String source;
        ASSERT_TRUE(m_browser->GetPageSource(source));
        EXPECT_TRUE(source.Contains(title)) << title;
        EXPECT_TRUE(m_html->IsProgramPageShown());
    }
}

// Without the fixture's wait, the page is written straight after Show, before the control's first
// blank page has finished; the written page must still be what remains shown, with an empty
// address bar since it has no URL.
TEST(HtmlCtrlFirstPageTest, APageWrittenBeforeTheBlankPageEndedStaysShown)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "browser", wxPoint(0, 0), wxSize(640, 480));
    auto* browser = new CWebBrowserFrame(frame);
    frame->Show();
    ASSERT_TRUE(browser->WriteHtml("<html><head><title>Early</title></head><body>early page</body></html>"));
    ASSERT_TRUE(
        PumpUntil([&] { return browser->GetHtmlCtrl()->IsProgramPageShown() && !browser->IsBusy(); }));
    CUtf8String source;
    ASSERT_TRUE(browser->GetPageSource(source));
    EXPECT_TRUE(source.Contains("early page"));
    EXPECT_TRUE(browser->GetAddressText().IsEmpty());
    frame->Destroy();
}

TEST_F(HtmlCtrlTest, PagesNavigatedToNeverRunAppCommands)
{
    m_server.ServeText("/hostile.html", LinkPage("Hostile", "app:refresh", kHostileParts), "text/html");
    m_server.ServeText("/next.html", LinkPage("Next", "app:refresh"), "text/html");
    const int before = m_html->GetLoadedCount();
    m_browser->Navigate(m_server.Url("/hostile.html").c_str());
    ASSERT_TRUE(WaitLoaded(before + 1));
    // A page fetched from the server is not a program page, so clicking its "app:" link must not
    // reach the command table.
    EXPECT_FALSE(m_html->IsProgramPageShown());
    EXPECT_EQ(m_server.Url("/hostile.html"), m_browser->GetAddressText().GetString());
    ASSERT_TRUE(PumpUntil([this] { return m_browser->GetPageFeeds().size() == 1; }));

    ClickTop();
    // Something the page does after the click, to know the click has been dealt with: the address
    // bar's navigation to the next page.
    m_browser->Navigate(m_server.Url("/next.html").c_str());
    ASSERT_TRUE(WaitLoaded(before + 2));
    EXPECT_TRUE(m_commands.empty());
    // The history holds only the two navigated pages, so the "app:" click added no entry.
    EXPECT_EQ(2u, m_browser->GetHistory().GetEntries().size());
}

TEST_F(HtmlCtrlTest, BackReturnsToTheWrittenPageAfterOpeningItsLinkAndForwardGoesAgain)
{
    m_server.ServeText("/story.html", "<html><head><title>Story</title></head><body>The story</body></html>",
                       "text/html");
    const int before = m_html->GetLoadedCount();
    // The written page's link points to a server page; unlike an "app:" link, an ordinary link on
    // a written page is followed on click, as the second load shows.
    ASSERT_TRUE(m_browser->WriteHtml(LinkPage("Item", m_server.Url("/story.html"), kHostileParts).c_str()));
    ASSERT_TRUE(WaitLoaded(before + 1));
    ClickTop();
    ASSERT_TRUE(WaitLoaded(before + 2));
    EXPECT_EQ(m_server.Url("/story.html"), m_html->GetLastLoadedUrl().ToStdString());
    EXPECT_FALSE(m_html->IsProgramPageShown());

    ASSERT_TRUE(m_browser->CanGoBack());
    m_browser->GoBack();
    // Going back restores the written page, which must count as a program page again.
    ASSERT_TRUE(PumpUntil([this] { return m_html->IsProgramPageShown() && !m_browser->IsBusy(); }));
    ASSERT_TRUE(PumpUntil([this] { return std::string(m_html->GetTitle().GetString()) == "Item"; }));
    // Back on the written page its scripts stay off.
    EXPECT_STREQ("Item", m_html->GetTitle().GetString());

    ASSERT_TRUE(m_browser->CanGoForward());
    m_browser->GoForward();
    ASSERT_TRUE(PumpUntil([this] {
        return !m_html->IsProgramPageShown() && std::string(m_html->GetTitle().GetString()) == "Story";
    }));
}

TEST_F(HtmlCtrlTest, ALocalPagesLinkToALocalFileGoesNowhereButTheAddressBarOpensIt)
{
    // Write returns the written file's path, made into a file URL here.
    const std::string secret =
        "file://" +
        m_templates.Write("secret.html", "<html><head><title>Secret</title></head><body>s</body></html>");
    // An item's page kept on disk and opened by the program: a stranger's page in a local file.
    const std::string archived = "file://" + m_templates.Write("archived.html", LinkPage("Archived", secret));
    const int before = m_html->GetLoadedCount();
    m_browser->Navigate(archived.c_str());
    ASSERT_TRUE(WaitLoaded(before + 1));
    ASSERT_TRUE(PumpUntil([this] { return std::string(m_html->GetTitle().GetString()) == "Archived"; }));

    ClickTop();
    // A followed link would load within this time.
    EXPECT_FALSE(PumpUntil([&] { return m_html->GetLoadedCount() > before + 1; }, std::chrono::seconds(3)));
    EXPECT_STREQ("Archived", m_html->GetTitle().GetString());

    // The reader's own typing opens the file.
    m_browser->Navigate(secret.c_str());
    ASSERT_TRUE(WaitLoaded(before + 2));
    EXPECT_TRUE(PumpUntil([this] { return std::string(m_html->GetTitle().GetString()) == "Secret"; }));
}

TEST_F(HtmlCtrlTest, AddressBarKeepsTwentyEntriesAndTheBarHidesAndShows)
{
    // Twenty-one navigations to distinct URLs; the bar keeps the newest 20, with the newest at
    // index 0.
    for (int n = 0; n < 21; ++n)
        m_browser->Navigate(m_server.Url("/page" + std::to_string(n)).c_str());
    EXPECT_EQ(20u, m_browser->GetAddressBar()->GetCount());
    EXPECT_EQ(m_server.Url("/page20"), m_browser->GetAddressBar()->GetString(0).ToStdString());
    EXPECT_EQ(m_server.Url("/page20"), m_browser->GetAddressText().GetString());

    EXPECT_TRUE(m_browser->IsBrowserBarShown());
    // One toggle hides both the toolbar and the address bar together, and a second shows both
    // again.
    m_browser->ToggleBrowserBar();
    EXPECT_FALSE(m_browser->GetToolBar()->IsShown());
    EXPECT_FALSE(m_browser->GetAddressBar()->IsShown());
    m_browser->ToggleBrowserBar();
    EXPECT_TRUE(m_browser->GetToolBar()->IsShown() && m_browser->GetAddressBar()->IsShown());
}

} // namespace
