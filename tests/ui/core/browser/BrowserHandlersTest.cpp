/*
 * Tests the browser side of the frame: scanning a page head for feed links, the address history,
 * the source view, the version check, subscribing from an address, following documents that name a
 * new location, looking for feeds on the current page, and forwarding a page by mail. The fixture
 * builds a frame over a news tree with a fake subscription port, and answers every question No by
 * default. The handler tests send frame messages through the router, then pump the event loop
 * until the fakes or the local HTTP and SMTP test servers show the result. ResponseGate and server
 * hit counts make work done away from the window observable.
 */
#include "feeds/CHeadLinkSink.h"
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/browser/CAddressHistory.h"
#include "ui/core/browser/CMailForwarder.h"
#include "ui/core/browser/FrameBrowser.h"
#include "ui/core/browser/IForwardMailDialogPort.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/ISubscriptionPort.h"

#include "settings/StringTable.h"
#include "tests/support/FrameTest.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/SmtpTestServer.h"
#include "web/CVersion.h"

#include <gtest/gtest.h>

using namespace quenlark::test;

namespace
{

TEST(HeadLinkSinkTest, OnlyAlternateFeedLinksWithTitleAndAddressInTheHeadCount)
{
    // Only the first two links count. The third's rel is more than just alternate, the fourth has
    // no title, the fifth is not a feed type, and the last is in the body. Tag and attribute names
    // match regardless of case, and unquoted values are read.
    const std::vector<CPageFeed> feeds = ScanHeadFeedLinks(
        "<html><HEAD><title>t</title>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"News\" href=\"/news.xml\">"
        "<LINK REL=alternate TYPE=\"application/atom+xml\" TITLE=\"Atom\" HREF=\"http://x.test/a\">"
        "<link rel=\"alternate stylesheet\" type=\"application/rss+xml\" title=\"Two words\" href=\"/2.xml\">"
        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/untitled.xml\">"
        "<link rel=\"alternate\" type=\"text/css\" title=\"Style\" href=\"/s.css\">"
        "</head><body>"
        "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Late\" href=\"/late.xml\">"
        "</body></html>");
    ASSERT_EQ(2u, feeds.size());
    EXPECT_STREQ("News", feeds[0].title.GetString());
    EXPECT_STREQ("/news.xml", feeds[0].href.GetString());
    EXPECT_STREQ("http://x.test/a", feeds[1].href.GetString());

    std::string many = "<head>";
    // Writes 10 more links than the cap, and expects the scan to stop at kMaxFeeds.
    for (std::size_t n = 0; n < CHeadLinkSink::kMaxFeeds + 10; ++n)
        many += "<link rel=alternate type=application/rss+xml title=t href=/" + std::to_string(n) + ">";
    EXPECT_EQ(CHeadLinkSink::kMaxFeeds, ScanHeadFeedLinks(many.c_str()).size());
}

TEST(AddressHistoryTest, NewestFirstAndTheTwentyFirstDropsTheOldest)
{
    CAddressHistory history;
    // Adding 21 addresses to a history of 20 drops entry 1, so the newest (21) comes first and 2
    // comes last.
    for (int n = 1; n <= 21; ++n)
        history.Add(("http://x.test/" + std::to_string(n)).c_str());
    ASSERT_EQ(20u, history.GetEntries().size());
    EXPECT_STREQ("http://x.test/21", history.GetEntries().front().GetString());
    EXPECT_STREQ("http://x.test/2", history.GetEntries().back().GetString());
}

TEST(SourcePageTest, TextIsShownExactlyAsItIsInsideAPreformattedBlock)
{
    // The input's &amp; is escaped again to &amp;amp;, so the entity shows as typed rather than as
    // an ampersand.
    EXPECT_STREQ("<pre>\n&lt;b&gt;a &amp;amp; b&lt;/b&gt;\n</pre>",
                 MakeSourcePage("<b>a &amp; b</b>").GetString());
}

// Stands in for the subscription dialogs. It takes every offered feed into list 0, answers an
// outline with one fixed feed, and records what was offered and shown for the tests to check.
class FakeSubscriptions final : public ISubscriptionPort
{
public:
    int ChooseList(const std::vector<CUtf8String>& labels) override
    {
        ++listChoices;
        // Returns -1 when there are no labels, otherwise the first list.
        return labels.empty() ? -1 : 0;
    }
    bool ChooseFeeds(const std::vector<CFoundFeed>& feeds, const std::vector<CUtf8String>&,
                     std::vector<std::size_t>& chosen, int& list) override
    {
        offered = feeds;
        for (std::size_t n = 0; n < feeds.size(); ++n)
            chosen.push_back(n);
        list = 0;
        return true;
    }
    bool ChooseOutlineFeeds(const CUtf8String& path, const std::vector<CUtf8String>&,
                            std::vector<CFoundFeed>& chosen, int& list) override
    {
        // Records whether the outline path handed over exists on disk at the time the dialog runs.
        outlineReadable = CDiskFile::FileExists(path.GetString());
        chosen.push_back(CFoundFeed{"http://127.0.0.1:1/outlined.xml", "Outlined", ""});
        list = 0;
        return true;
    }
    bool ShowChannel(TreeItem list, const CUtf8String& url, const CUtf8String&) override
    {
        shown.emplace_back(list, url.GetString());
        return true;
    }

    int listChoices = 0;
    std::vector<CFoundFeed> offered;
    bool outlineReadable = false;
    std::vector<std::pair<TreeItem, std::string>> shown;
};

const char* const kFeed =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Found Feed</title>"
    "<link>http://127.0.0.1:1/</link><description>About it</description></channel></rss>";

// Builds a document naming a new location, which the subscribe handler follows to the address
// inside it.
std::string Redirect(const std::string& to)
{
    return "<?xml version=\"1.0\"?><redirect><newLocation>" + to + "</newLocation></redirect>";
}

class BrowserHandlersTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Questions default to No, so a handler that asks one takes its declining path unless a
        // test changes the answer.
        m_messages.SetQuestionAnswer(kMessageBoxResultNo);
        WriteTree(kNewsTree);
        // The fake is put into the services before the frame is made.
        m_services.subscriptions = &m_subscriptions;
        MakeFrameWithTree();
    }

    // Lets everything queued settle: the next message through the queue is handled after it.
    bool Prompted(std::size_t count)
    {
        // Pumps until at least `count` message boxes have been shown in total, so a test can wait
        // for a given prompt.
        return Pump([&] { return m_messages.Texts().size() >= count; });
    }
    std::intptr_t Send(unsigned message, const std::string& text)
    {
        // Sends synchronously and returns the handler's result, for example -1 for an empty
        // subscribe address.
        return m_frame->GetRouter().Send(message, 0, 0, CUtf8String(text.c_str()));
    }

    FakeSubscriptions m_subscriptions;
};

TEST_F(BrowserHandlersTest, NewerVersionsOfferTheDownloadPageAndOthersStaySilent)
{
    const CVersion built = CVersion::BuiltIn();
    // Each case gives the version file's text, whether the fetch succeeded, and whether an offer
    // is expected. A release or a major version one higher is offered; the same version, text
    // without a version, or a failed fetch is not.
    const struct
    {
        std::string file;
        bool fetched;
        bool offered;
    } cases[] = {
        {"major=" + std::to_string(built.GetMajor()) + "\nminor=" + std::to_string(built.GetMinor()) +
             "\nrelease=" + std::to_string(built.GetRelease() + 1) + "\n",
         true, true},
        {"major=" + std::to_string(built.GetMajor()) + "\nminor=" + std::to_string(built.GetMinor()) +
             "\nrelease=" + std::to_string(built.GetRelease()) + "\n",
         true, false},
        {"major=" + std::to_string(built.GetMajor() + 1) + "\nminor=0\n", true, true},
        {"nothing here\n", true, false},
        {"major=99\n", false, false},
    };
    // The handler reads version.txt from the configured temp folder, which may not exist yet.
    CDiskFile(GetConfig()->GetTempFolder()).CreateDirectories();
    const std::string path = std::string(GetConfig()->GetTempFolder().GetPath().GetString()) + "/version.txt";
    m_messages.SetQuestionAnswer(kMessageBoxResultYes);
    for (const auto& c : cases)
    {
        // Rewrites the file for each case; the version message carries only whether a fetch
        // happened.
        std::ofstream(path, std::ios::trunc) << c.file;
        m_messages.Clear();
        m_browser.navigated.clear();
        m_frame->GetRouter().Send(FrameMessages::WM_APP_VERSION_CHECKED, c.fetched ? 1 : 0);
        EXPECT_EQ(c.offered ? 1u : 0u, m_messages.Texts().size()) << c.file;
        // Answering Yes to the offer sends the browser to the download page on the test server.
        EXPECT_EQ(c.offered ? std::vector<std::string>{m_server.Url("/download/")}
                            : std::vector<std::string>{},
                  m_browser.navigated);
    }
    // With No as the answer, even a much newer version leaves the browser where it is.
    m_messages.SetQuestionAnswer(kMessageBoxResultNo);
    std::ofstream(path, std::ios::trunc) << "major=99\n";
    m_browser.navigated.clear();
    m_frame->GetRouter().Send(FrameMessages::WM_APP_VERSION_CHECKED, 1);
    EXPECT_TRUE(m_browser.navigated.empty());
}

TEST_F(BrowserHandlersTest, ViewSourceFetchesAwayFromTheWindowAndShowsTheTextEscaped)
{
    // The gate holds the response until Open, so the test can observe the handler returning before
    // the download ends.
    ResponseGate gate;
    m_server.Get("/slow.xml", gate.Holding("<rss>a & b</rss>", "text/xml"));
    // Posted with the text of a dialog that is gone before the message is handled.
    {
        CUtf8String dialogText(m_server.Url("/slow.xml").c_str());
        m_frame->GetRouter().Post(FrameMessages::WM_APP_VIEW_SOURCE, 0, dialogText);
        // The view must still fetch /slow.xml, which shows the posted message holds its own copy
        // of the text.
        dialogText = "overwritten";
    }
    m_frame->GetRouter().Drain();
    // The handler has returned while the server still holds the answer back.
    EXPECT_TRUE(m_browser.pages.empty());
    // Confirms the request has reached the server before the answer is released.
    EXPECT_TRUE(gate.WaitForArrivals(1));
    gate.Open();
    ASSERT_TRUE(Pump([&] { return !m_browser.pages.empty(); }));
    // The fetched text is shown escaped in a pre block, and the address bar shows the fetched
    // address.
    EXPECT_EQ("<pre>\n&lt;rss&gt;a &amp; b&lt;/rss&gt;\n</pre>", m_browser.pages.back());
    EXPECT_EQ(m_server.Url("/slow.xml"), m_browser.address);

    // An address the server does not serve shows the download-failed message naming it.
    Send(FrameMessages::WM_APP_VIEW_SOURCE, m_server.Url("/missing.xml"));
    ASSERT_TRUE(Prompted(1));
    EXPECT_EQ(FormatResourceString(kIdsDownloadFailed, m_server.Url("/missing.xml").c_str()).GetString(),
              m_messages.Texts().back());
}

TEST_F(BrowserHandlersTest, SubscribingHandlesEachKindOfDocument)
{
    m_server.ServeText("/feed.xml", kFeed, "application/rss+xml");
    m_server.ServeText("/odd.bin", "<<not a feed>> & more", "application/octet-stream");
    m_server.ServeText("/outline.opml",
                       "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body>"
                       "<outline text=\"x\" xmlUrl=\"http://127.0.0.1:1/x.xml\"/></body></opml>",
                       "text/xml");
    m_server.ServeText("/page.html",
                       "<html><head><title>P</title></head><body><a href=\"feed.xml\">feed</a></body></html>",
                       "text/html");
    const TreeItem list = m_tree.GetChildItem(m_tree.GetRootItem());

    // An empty address is refused at once with -1. The others return 0 and finish later, which is
    // why each is pumped for.
    EXPECT_EQ(-1, Send(FrameMessages::WM_APP_SUBSCRIBE_URL, ""));

    // The feed is shown in the tree's first list, the one the fake chose.
    EXPECT_EQ(0, Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/feed.xml")));
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 1; }));
    EXPECT_EQ(list, m_subscriptions.shown[0].first);
    EXPECT_EQ(m_server.Url("/feed.xml"), m_subscriptions.shown[0].second);

    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/outline.opml"));
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 2; }));
    // The outline was saved where the dialog could read it. Its one fixed feed is shown, with a
    // message naming the outline's address.
    EXPECT_TRUE(m_subscriptions.outlineReadable);
    EXPECT_EQ("http://127.0.0.1:1/outlined.xml", m_subscriptions.shown[1].second);
    EXPECT_EQ(FormatResourceString(kIdsOnlyOpmlOutline, m_server.Url("/outline.opml").c_str()).GetString(),
              m_messages.Texts().back());

    // A document of unknown type is shown as escaped source, together with a message naming its
    // address.
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/odd.bin"));
    ASSERT_TRUE(Pump([&] { return !m_browser.pages.empty(); }));
    EXPECT_EQ("<pre>\n&lt;&lt;not a feed&gt;&gt; &amp; more\n</pre>", m_browser.pages.back());
    EXPECT_EQ(FormatResourceString(kIdsUnknownFormat, m_server.Url("/odd.bin").c_str()).GetString(),
              m_messages.Texts().back());

    // A web page: the browser goes there itself, and the feeds it links to are offered.
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/page.html"));
    // The page reaches the subscription port only through its linked feed, so this wait covers the
    // browser visit and the feed fetch.
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 3; }));
    EXPECT_EQ(std::vector<std::string>{m_server.Url("/page.html")}, m_browser.navigated);
    // Only the feed the page links to is offered, with the title and description read from the
    // feed itself.
    ASSERT_EQ(1u, m_subscriptions.offered.size());
    EXPECT_STREQ("Found Feed", m_subscriptions.offered[0].title.GetString());
    EXPECT_STREQ("About it", m_subscriptions.offered[0].description.GetString());

    // Records the prompt count so the next wait needs exactly one more.
    const std::size_t prompts = m_messages.Texts().size();
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/missing.xml"));
    ASSERT_TRUE(Prompted(prompts + 1));
    EXPECT_EQ(FormatResourceString(kIdsDownloadFailed, m_server.Url("/missing.xml").c_str()).GetString(),
              m_messages.Texts().back());
}

TEST_F(BrowserHandlersTest, DocumentsNamingNewLocationsAreFollowedABoundedNumberOfTimes)
{
    // Two documents that name each other, and a chain longer than the bound.
    m_server.ServeText("/a.xml", Redirect(m_server.Url("/b.xml")), "text/xml");
    // a.xml and b.xml name each other.
    m_server.ServeText("/b.xml", Redirect(m_server.Url("/a.xml")), "text/xml");
    // Serves chain0 through chain9, each naming the next, which gives a chain of ten steps.
    auto link = [](int n) { return "/chain" + std::to_string(n) + ".xml"; };
    for (int n = 0; n < 10; ++n)
        m_server.ServeText(link(n), Redirect(m_server.Url(link(n + 1))), "text/xml");
    m_server.ServeText("/feed.xml", kFeed, "application/rss+xml");
    m_server.ServeText("/near.xml", Redirect(m_server.Url("/feed.xml")), "text/xml");
    // Starts the loop and the long chain before anything is pumped, so both are queued together.
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/a.xml"));
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url(link(0)));
    // Waits until the document at index kMaxSubscribeRedirects has been fetched once; the index
    // after it is checked below.
    ASSERT_TRUE(Pump([&] { return m_server.HitCount(link(kMaxSubscribeRedirects)) == 1; }));

    // The work runs in order: once a subscription posted after the last allowed fetch has been
    // shown, whatever that fetch led to has been asked for; a second one shows it has been done.
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/near.xml"));
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 1; }));
    Send(FrameMessages::WM_APP_SUBSCRIBE_URL, m_server.Url("/feed.xml"));
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 2; }));
    // near.xml's single redirect leads to the feed, which is shown first.
    EXPECT_EQ(m_server.Url("/feed.xml"), m_subscriptions.shown[0].second);
    // Each half of the loop is fetched once: the redirect back to a.xml is not fetched again.
    EXPECT_EQ(1u, m_server.HitCount("/a.xml"));
    EXPECT_EQ(1u, m_server.HitCount("/b.xml"));
    EXPECT_EQ(0u, m_server.HitCount(link(kMaxSubscribeRedirects + 1)));
}

TEST_F(BrowserHandlersTest, LookingForFeedsOffersThePagesAndTheAnnouncedOnesOrSaysThereAreNone)
{
    m_server.ServeText("/plain.html", "<html><body>nothing</body></html>", "text/html");
    m_browser.address = m_server.Url("/plain.html");
    // A page with no announced feeds gives the none-found message.
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kLookForFeeds));
    ASSERT_TRUE(Prompted(1));
    EXPECT_EQ(LoadResourceString(kIdsNoFeedsOnPage).GetString(), m_messages.Texts().back());

    // The page's head announced a feed (relative to the page): it is offered, resolved.
    m_browser.feeds = {CPageFeed{"Announced", "/announced.xml"}};
    // The announced relative href is resolved against the page's address before it is shown.
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kLookForFeeds));
    ASSERT_TRUE(Pump([&] { return m_subscriptions.shown.size() == 1; }));
    EXPECT_EQ(m_server.Url("/announced.xml"), m_subscriptions.shown[0].second);

    // Text typed into the address bar but not gone to is not the page looked at.
    m_browser.feeds.clear();
    // navigated holds the page last gone to, and address holds what was typed since.
    m_browser.navigated = {m_server.Url("/plain.html")};
    m_browser.address = m_server.Url("/typed.html");
    const std::size_t pageFetches = m_server.HitCount("/plain.html");
    ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kLookForFeeds));
    ASSERT_TRUE(Prompted(2));
    // The page gone to is fetched again, and the typed address never.
    EXPECT_EQ(m_server.HitCount("/plain.html"), pageFetches + 1);
    EXPECT_EQ(m_server.HitCount("/typed.html"), 0u);
}

// Records the recipient and attach flag the dialog opened with, writes back answer and
// attachAnswer, and returns ok as the dialog's result.
class ScriptedForwardDialog final : public IForwardMailDialogPort
{
public:
    bool Run(CUtf8String& recipient, bool& attach) override
    {
        offeredRecipient = recipient.GetString();
        offeredAttach = attach;
        recipient = answer.c_str();
        attach = attachAnswer;
        return ok;
    }
    std::string answer;
    bool attachAnswer = true;
    bool ok = true;
    std::string offeredRecipient;
    bool offeredAttach = false;
};

TEST(ForwardMessageTest, TheBodyFollowsTheAttachChoiceAndTheAddress)
{
    CPersonalSettings personal;
    personal.strEmailAdress = "me@sender.test";
    CForwardPage page{"<p>page</p>", "Title", "http://site.test/dir/page.html"};

    // Not attached: the text part is the page's address, the second part is not an attachment, the
    // subject gains the prefix "FWD: ", and no sender name is set.
    const CMailMessage linked = BuildForwardMessage(page, "you@example.test", /*attach=*/false, personal);
    ASSERT_EQ(2u, linked.GetParts().size());
    EXPECT_EQ("http://site.test/dir/page.html", linked.GetParts()[0].data);
    EXPECT_FALSE(linked.GetParts()[1].attachment);
    EXPECT_EQ("FWD: Title", linked.GetSubject());
    EXPECT_EQ("", linked.GetSenderName());

    // Attached, the page's address still leads the text.
    const CMailMessage attached = BuildForwardMessage(page, "you@example.test", /*attach=*/true, personal);
    ASSERT_EQ(2u, attached.GetParts().size());
    // The text starts with the address, then a blank line and a rule of underscores.
    EXPECT_EQ(0u, attached.GetParts()[0].data.find("http://site.test/dir/page.html\r\n\r\n___"));
    EXPECT_TRUE(attached.GetParts()[1].attachment);
    EXPECT_EQ("<base href=\"http://site.test/dir/\">\r\n<p>page</p>", attached.GetParts()[1].data);
    EXPECT_EQ("Quenlark Feed Forward.html", attached.GetParts()[1].fileName);
    EXPECT_EQ("text/html; charset=UTF-8", attached.GetParts()[1].contentType);

    // No address: the page is attached even when the box was unchecked, without a base line.
    page.url = "";
    // An empty address forces the attachment even with attach false, and no base element is added.
    const CMailMessage bare = BuildForwardMessage(page, "you@example.test", /*attach=*/false, personal);
    ASSERT_EQ(2u, bare.GetParts().size());
    EXPECT_EQ("<p>page</p>", bare.GetParts()[1].data);
}

TEST_F(BrowserHandlersTest, ForwardingChecksSenderAndRecipientThenMailsAwayFromTheWindow)
{
    SmtpTestServer smtp;
    smtp.AnswerCommands();
    ScriptedForwardDialog dialog;
    int personalAsked = 0;
    // Follow-ups run on the UI thread through the router. The second callback counts requests for
    // the Personal page.
    CMailForwarder forwarder(
        [this](CFrameWorkQueue::FollowUp followUp) {
            return m_frame->GetRouter().CallOnUiThread(std::move(followUp));
        },
        [&personalAsked]() { ++personalAsked; });
    // The settings give only a host here, so the test server's port is set directly.
    forwarder.SetSmtpPort(static_cast<unsigned short>(smtp.Port()));
    const CForwardPage page{"<html><body>Story</body></html>", "Caf\xC3\xA9 story",
                            "http://site.test/story.html"};

    // No sender address: the Personal page is asked for, and nothing more happens.
    EXPECT_FALSE(forwarder.Forward(page, dialog));
    // Forward returned false before the dialog ran, so the dialog offered nothing.
    EXPECT_EQ(1, personalAsked);
    EXPECT_TRUE(dialog.offeredRecipient.empty() && !dialog.offeredAttach);

    CPersonalSettings personal;
    personal.strEmailAdress = "me@sender.test";
    personal.strServerSMTP = "127.0.0.1";
    GetConfig()->SetPersonalSettings(personal);

    // The rejected address shows the invalid-email message alone and is not remembered as the last
    // recipient.
    dialog.answer = "nobody@localhost";
    EXPECT_FALSE(forwarder.Forward(page, dialog));
    EXPECT_TRUE(dialog.offeredAttach);
    EXPECT_EQ(std::vector<std::string>{LoadResourceString(kIdsInvalidEmail).GetString()}, m_messages.Texts());
    EXPECT_TRUE(forwarder.GetLastRecipient().IsEmpty());

    dialog.answer = "friend@example.test";
    // Forward returns true once sending has started; the sent message is reported later, hence the
    // wait.
    ASSERT_TRUE(forwarder.Forward(page, dialog));
    ASSERT_TRUE(Prompted(2));
    EXPECT_EQ(LoadResourceString(kIdsMailSent).GetString(), m_messages.Texts().back());
    EXPECT_EQ(1u, smtp.MessageCount());
    // The non-ASCII title is sent as a UTF-8 base64 encoded word.
    EXPECT_NE(std::string::npos, smtp.Received().find("Subject: =?UTF-8?B?"));
    EXPECT_NE(std::string::npos, smtp.Received().find("RCPT TO:<friend@example.test>"));

    // The dialog opens with the last recipient; a server that is not there fails the mail.
    personal.strServerSMTP = "127.0.0.2";
    GetConfig()->SetPersonalSettings(personal);
    ASSERT_TRUE(forwarder.Forward(page, dialog));
    EXPECT_EQ("friend@example.test", dialog.offeredRecipient);
    ASSERT_TRUE(Prompted(3));
    // The failure text leads the message, and a reason may follow it.
    EXPECT_EQ(0u, m_messages.Texts().back().find(LoadResourceString(kIdsMailFailed).GetString()));
}

// What the user writes in the SMTP server field decides where the mail goes, a failure says why,
// and the message carries what a mail client files it by.
TEST_F(BrowserHandlersTest, ForwardingUsesThePortOfTheServerFieldAndSaysWhyDeliveryFailed)
{
    ScriptedForwardDialog dialog;
    dialog.answer = "friend@example.test";
    CMailForwarder forwarder(
        [this](CFrameWorkQueue::FollowUp followUp) {
            return m_frame->GetRouter().CallOnUiThread(std::move(followUp));
        },
        nullptr);
    const CForwardPage page{"<html><body>Story</body></html>", "Story", "http://site.test/news/story.html"};
    CPersonalSettings personal;
    personal.strEmailAdress = "me@sender.test";
    // Stores the server field, forwards, and waits until `messages` prompts have been shown in
    // total; returns whether sending started.
    const auto forwardThrough = [&](const std::string& server, std::size_t messages) {
        personal.strServerSMTP = server.c_str();
        GetConfig()->SetPersonalSettings(personal);
        const bool started = forwarder.Forward(page, dialog);
        EXPECT_TRUE(Prompted(messages)) << server;
        return started;
    };

    SmtpTestServer smtp;
    smtp.AnswerCommands();
    // A host:port field picks the port without SetSmtpPort.
    const std::string field = "127.0.0.1:" + std::to_string(smtp.Port());
    ASSERT_TRUE(forwardThrough(field, 1));
    EXPECT_EQ(LoadResourceString(kIdsMailSent).GetString(), m_messages.Texts().back());
    ASSERT_EQ(1u, smtp.MessageCount());
    const std::string received = smtp.Received();
    // Offset 8 skips the line break and "Date: ", and 25 more skip weekday, day, month, year and
    // time, so the zone must follow as +0000.
    const std::size_t date = received.find("\r\nDate: ");
    ASSERT_NE(std::string::npos, date) << received;
    // "Sun, 13 Dec 2026 07:02:24 +0000"
    EXPECT_EQ(" +0000\r\n", received.substr(date + 8 + 25, 8)) << received.substr(date, 40);
    EXPECT_NE(std::string::npos, received.find("\r\nMessage-ID: <")) << received;
    // The Message-ID ends with the sender address's domain.
    EXPECT_NE(std::string::npos, received.find("@sender.test>\r\n"));
    EXPECT_NE(std::string::npos, received.find("http://site.test/news/story.html\r\n"))
        << "the address in the text";
    EXPECT_NE(std::string::npos, received.find("filename=\"Quenlark Feed Forward.html\""));

    // A server that takes no recipient: its reply is the reason. One that is not there: the
    // connection's error, after the server and port tried.
    SmtpTestServer refusing;
    refusing.AnswerCommands("RCPT");
    ASSERT_TRUE(forwardThrough("127.0.0.1:" + std::to_string(refusing.Port()), 2));
    // The message joins the failure text, a blank line, the server and port, and the server's
    // reply.
    EXPECT_EQ(std::string(LoadResourceString(kIdsMailFailed).GetString()) +
                  "\n\n127.0.0.1:" + std::to_string(refusing.Port()) + ": 550 refused",
              m_messages.Texts().back());
    ASSERT_TRUE(forwardThrough("127.0.0.3:" + std::to_string(smtp.Port()), 3));
    EXPECT_NE(std::string::npos,
              m_messages.Texts().back().find("127.0.0.3:" + std::to_string(smtp.Port()) + ": "))
        << m_messages.Texts().back();
    // The reason must add more than 20 characters to the fixed text, so a connection error is
    // actually described.
    EXPECT_GT(m_messages.Texts().back().size(), LoadResourceString(kIdsMailFailed).GetLength() + 20);

    // A port that cannot be: said at once, nothing sent.
    EXPECT_FALSE(forwardThrough("127.0.0.1:99999", 4));
    // 99999 is above the largest port, 65535, so Forward reports the invalid server and returns
    // false.
    EXPECT_EQ(FormatResourceString(kIdsMailServerInvalid, "127.0.0.1:99999").GetString(),
              m_messages.Texts().back());
    // The test server's count is still the one message from the first forward.
    EXPECT_EQ(1u, smtp.MessageCount());
}

} // namespace
