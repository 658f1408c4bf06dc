// The subscription dialogs in the running program: each opens from its command, takes input, refuses
// what its checks refuse, and closes with OK (the tree, the list databases and the browser pane
// follow) and with Cancel (nothing changes). Screenshots of each dialog are kept in the test folder.
//
// The tests share one started program (a start takes longer than most of them): each leaves no
// dialog open, works on feeds and nodes of its own, and checks what it changed against what it found
// before it started, so they pass in any order and alone. A test that fails ends the program, and
// the next one starts it afresh.

#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/WaitFor.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace quenlark::test;

namespace
{

const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <newsfeed name="Sport" url="user0.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// The labels of a node's children in a dump's tree, by the path of labels to it.
std::vector<std::string> ChildLabels(const JsonValue& nodes, const std::vector<std::string>& path)
{
    const JsonValue* level = &nodes;
    for (const std::string& label : path)
    {
        const JsonValue* next = nullptr;
        for (const JsonValue& node : level->Items())
        {
            if (node["label"].String() == label)
                next = &node["children"];
        }
        if (next == nullptr)
            return {};
        level = next;
    }
    std::vector<std::string> labels;
    for (const JsonValue& node : level->Items())
        labels.push_back(node["label"].String());
    return labels;
}

// The labels `after` holds that `before` did not, in their order.
std::vector<std::string> NewLabels(const std::vector<std::string>& before,
                                   const std::vector<std::string>& after)
{
    std::vector<std::string> added;
    for (const std::string& label : after)
    {
        if (std::find(before.begin(), before.end(), label) == before.end())
            added.push_back(label);
    }
    return added;
}

std::vector<std::string> PromptTexts(const JsonValue& state)
{
    std::vector<std::string> texts;
    for (const JsonValue& prompt : state["prompts"].Items())
        texts.push_back(prompt["text"].String());
    return texts;
}

std::string AtomFeedText(const std::string& title)
{
    return "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>" + title +
           "</title><id>urn:" + title +
           "</id><updated>2024-01-01T00:00:00Z</updated>"
           "<entry><title>" +
           title + " 0</title><id>urn:" + title +
           ":0</id>"
           "<link href=\"http://127.0.0.1:1/" +
           title +
           "/0\"/><updated>2024-01-01T00:00:00Z</updated>"
           "<summary>text</summary></entry></feed>";
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class SubscriptionDialogsEndToEndTest : public ::testing::Test
{
protected:
    // What the tests share: a data folder with the two lists and the tree, the feeds on a loopback
    // server, and the program once it runs.
    struct Shared
    {
        TempDir dir;
        ScopedEnv documents{"QUENLARK_DOCUMENTS_DIR", dir.File("Documents")};
        HttpTestServer server;
        std::unique_ptr<ProgramUnderTest> program;
    };

    static void SetUpTestSuite()
    {
        s_shared = std::make_unique<Shared>();
        HttpTestServer& server = s_shared->server;
        for (const char* name : {"alpha", "beta", "gamma", "kept", "cancelled", "delta", "zeta"})
            server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        // A feed cut off inside an item, and one without a title.
        server.ServeText("/broken.xml",
                         "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Broken</title>"
                         "<item><title>cut",
                         "application/rss+xml");
        server.ServeText(
            "/untitled.xml",
            "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title></title>"
            "<item><title>one</title><link>http://127.0.0.1:1/untitled/1</link></item></channel></rss>",
            "application/rss+xml");
        server.ServeText("/epsilon.atom", AtomFeedText("epsilon"), "application/atom+xml");
        // A page announcing an RSS and an Atom feed in its head.
        server.ServeText(
            "/announcing.html",
            "<html><head><title>Announcing</title>"
            "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Delta\" href=\"/delta.xml\">"
            "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Epsilon\" "
            "href=\"/epsilon.atom\"></head><body>Announcing page</body></html>",
            "text/html");
        server.ServeText("/page.html",
                         "<html><head><title>Opened</title></head><body>Opened page</body></html>",
                         "text/html");
        ASSERT_FALSE(MakeTemplateLists({"default.mdb", "user0.mdb"}).empty());
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        // A channel of Sport that archives its pages, for its properties.
        ASSERT_TRUE(AddChannelRow("user0.mdb", server.Url("/kept.xml"), "Kept"));
        ASSERT_TRUE(
            ListFile("user0.mdb")
                .Run("UPDATE channel SET attributes = 1 WHERE feed = " + Quoted(server.Url("/kept.xml"))));
        // The program reads the preferences as they are written now.
        DeleteConfig();
    }

    static void TearDownTestSuite()
    {
        if (s_shared->program != nullptr)
        {
            s_shared->program->AddCommand("close frame");
            std::string failure;
            EXPECT_TRUE(s_shared->program->WaitForCommands(s_shared->program->GetCommandCount(),
                                                           std::chrono::seconds(120), &failure))
                << failure;
            EXPECT_EQ(0, s_shared->program->Wait());
        }
        // Saved while its folder is still there.
        DeleteConfig();
        s_shared.reset();
    }

    void SetUp() override
    {
        if (Program() != nullptr)
            return;
        s_shared->program = std::make_unique<ProgramUnderTest>(s_shared->dir.Path());
        // A program started again after a failure begins its script afresh.
        Program()->ResetScript();
        ASSERT_TRUE(Program()->Start());
        Run("wait frame idle 120");
        RunAll();
    }

    // A test that failed may have left a dialog open: the program goes, and the next test starts it.
    void TearDown() override
    {
        if (HasFailure())
            s_shared->program.reset();
    }

    static ProgramUnderTest* Program() { return s_shared->program.get(); }
    static std::string Url(const std::string& path) { return s_shared->server.Url(path); }
    static std::string Command(unsigned id) { return "command frame " + std::to_string(id); }

    void Run(const std::string& line) { Program()->AddCommand(line); }
    void RunAll(std::chrono::seconds limit = std::chrono::seconds(180))
    {
        std::string failure;
        ASSERT_TRUE(Program()->WaitForCommands(Program()->GetCommandCount(), limit, &failure)) << failure;
    }
    std::string File(const std::string& name) const { return Program()->File(name); }
    std::string Shot(const std::string& name) const { return File(name + ".png"); }
    std::string Argument(const std::string& text) const { return "\"" + text + "\""; }

    // The main window's state as it is now (the commands before it run first).
    JsonValue DumpFrame(const std::string& name)
    {
        Run("dump frame " + File(name));
        RunAll();
        return ReadJson(File(name));
    }

    // The screenshot shows a dialog, not an empty frame. QUENLARK_SHOT_DIR keeps it for a look, named
    // after the test (the shared program ends after the last test, too late to name its pictures).
    void ExpectDialogShot(const std::string& name) const
    {
        if (const char* keep = std::getenv("QUENLARK_SHOT_DIR"))
        {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::filesystem::copy_file(Shot(name),
                                       std::string(keep) + "/" + test->test_suite_name() + "." +
                                           test->name() + "." + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(Shot(name), wxBITMAP_TYPE_PNG)) << name;
        EXPECT_GT(CountPixels(picture, wxRect(0, 0, picture.GetWidth(), picture.GetHeight()), IsDark), 200)
            << name;
    }

    // A column of a list's channel row once it reads `expected` (the program may still be writing
    // it), or as it reads when the wait is over.
    static std::string StoredChannelText(const char* list, const char* column, const std::string& feed,
                                         const std::string& expected)
    {
        std::string text;
        WaitFor([&] {
            text = ListFile(list).Text("channel", column, "feed = " + Quoted(feed));
            return text == expected;
        });
        return text;
    }

    inline static std::unique_ptr<Shared> s_shared;
};

} // namespace

TEST_F(SubscriptionDialogsEndToEndTest, NewSubscriptionRefusesABlankAddressAndSubscribesIntoTheChosenList)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-subscription.json")["tree"], {"Main", "Sport"});
    const std::string dialog = File("subscription.json");
    // A blank address is refused; then one into Sport with Auto-Archive.
    Run(Command(FrameCommandIds::kNewSubscription));
    Run("set dialog url \"   \"");
    Run("click dialog ok");
    Run("set dialog url " + Url("/beta.xml"));
    Run("set dialog title Beta");
    Run("set dialog list Sport");
    Run("set dialog archive 1");
    Run("dump dialog " + dialog);
    Run("shot dialog " + Shot("new-subscription"));
    Run("click dialog ok");
    Run("wait frame tree Main/Sport/Beta 60");
    // Cancel subscribes nothing.
    Run(Command(FrameCommandIds::kNewSubscription));
    Run("set dialog url " + Url("/cancelled.xml"));
    Run("click dialog cancel");
    const JsonValue end = DumpFrame("after-subscription.json");

    const JsonValue typed = ReadJson(dialog);
    EXPECT_EQ("News Feed Web Service", typed["title"].String());
    EXPECT_EQ(Url("/beta.xml"), typed["controls"]["url"]["text"].String());
    EXPECT_EQ("Sport", typed["controls"]["list"]["text"].String());
    EXPECT_EQ(2u, typed["controls"]["list"]["items"].Size());
    EXPECT_TRUE(typed["controls"]["archive"]["checked"].Bool());
    EXPECT_TRUE(Contains(PromptTexts(end), LoadResourceString(kIdsEnterFeedUrl).GetString()));
    EXPECT_EQ((std::vector<std::string>{"Beta (2)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "Sport"})));
    EXPECT_EQ(0u, s_shared->server.HitCount("/cancelled.xml"));
    EXPECT_EQ("1", StoredChannelText("user0.mdb", "attributes", Url("/beta.xml"), "1"));
    ExpectDialogShot("new-subscription");
}

TEST_F(SubscriptionDialogsEndToEndTest,
       ChannelPropertiesShowTheChannelAndTakeANewTitleAndIntervalButNoNonNumber)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-properties.json")["tree"], {"Main", "Sport"});
    const std::string properties = File("properties.json");
    const std::string propertiesAgain = File("properties-again.json");
    // Renamed, checked every 90 minutes; opened again it shows 90 minutes; a non-number is refused,
    // then Cancel.
    Run("command frame tree Main/Sport/Kept " + std::to_string(FrameCommandIds::kTreeProperties));
    Run("dump dialog " + properties);
    Run("set dialog title Renamed");
    Run("set dialog interval 90");
    Run("set dialog interval-unit minute");
    Run("shot dialog " + Shot("channel-properties"));
    Run("click dialog ok");
    Run("wait frame tree Main/Sport/Renamed 60");
    Run("command frame tree Main/Sport/Renamed " + std::to_string(FrameCommandIds::kTreeProperties));
    Run("dump dialog " + propertiesAgain);
    Run("set dialog interval soon");
    Run("click dialog ok");
    Run("click dialog cancel");
    const JsonValue end = DumpFrame("after-properties.json");

    const JsonValue opened = ReadJson(properties);
    EXPECT_EQ(Url("/kept.xml"), opened["controls"]["url"]["text"].String());
    EXPECT_EQ("Kept", opened["controls"]["title"]["text"].String());
    EXPECT_TRUE(opened["controls"]["archive"]["checked"].Bool());
    EXPECT_FALSE(opened["controls"]["download"]["checked"].Bool());
    EXPECT_EQ(3u, opened["controls"]["interval-unit"]["items"].Size());
    const JsonValue reopened = ReadJson(propertiesAgain);
    EXPECT_EQ("90", reopened["controls"]["interval"]["text"].String());
    EXPECT_EQ("minute", reopened["controls"]["interval-unit"]["text"].String());
    EXPECT_TRUE(Contains(PromptTexts(end), LoadResourceString(kIdsEnterInteger).GetString()));
    const std::vector<std::string> after = ChildLabels(end["tree"], {"Main", "Sport"});
    EXPECT_EQ((std::vector<std::string>{"Renamed (2)"}), NewLabels(before, after));
    EXPECT_EQ(before.size(), after.size()) << "renamed, not added";

    EXPECT_EQ("Renamed", StoredChannelText("user0.mdb", "title", Url("/kept.xml"), "Renamed"));
    EXPECT_EQ("90", StoredChannelText("user0.mdb", "ttl", Url("/kept.xml"), "90"));
    EXPECT_EQ("1", StoredChannelText("user0.mdb", "attributes", Url("/kept.xml"), "1"));
    ExpectDialogShot("channel-properties");
}

TEST_F(SubscriptionDialogsEndToEndTest, AddSubscriptionOnAListSubscribesThroughTheChannelDialog)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-add.json")["tree"], {"Main", "News"});
    Run("command frame tree Main/News " + std::to_string(FrameCommandIds::kTreeAddSubscription));
    Run("set dialog url " + Url("/alpha.xml"));
    Run("click dialog ok");
    Run("wait frame tree Main/News/alpha 60");
    const JsonValue end = DumpFrame("after-add.json");

    EXPECT_EQ((std::vector<std::string>{"alpha (2)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})));
}

TEST_F(SubscriptionDialogsEndToEndTest, NewsWatchRefusesAnEmptyTitleAndIsMadeOnlyByItsOk)
{
    const std::vector<std::string> before = ChildLabels(DumpFrame("before-watch.json")["tree"], {"Main"});
    // OK without a title is refused; then made; its properties cancelled.
    Run("command frame tree Main " + std::to_string(FrameCommandIds::kTreeNewWatch));
    Run("click dialog ok");
    Run("set dialog title Stories");
    Run("set dialog keywords story");
    Run("shot dialog " + Shot("news-watch"));
    Run("click dialog ok");
    Run("wait frame tree Main/Stories 60");
    Run("command frame tree Main/Stories " + std::to_string(FrameCommandIds::kTreeWatchProperties));
    Run("set dialog title Other");
    Run("click dialog cancel");
    // Ended with OK from outside its button, an empty watch is still refused: nothing is made.
    Run("command frame tree Main " + std::to_string(FrameCommandIds::kTreeNewWatch));
    Run("end dialog ok");
    const JsonValue end = DumpFrame("after-watch.json");

    EXPECT_TRUE(Contains(PromptTexts(end), LoadResourceString(kIdsEnterWatchTitle).GetString()));
    const std::vector<std::string> main = ChildLabels(end["tree"], {"Main"});
    const std::vector<std::string> added = NewLabels(before, main);
    ASSERT_EQ(1u, added.size()) << "one watch, named as its OK left it";
    EXPECT_EQ(0u, added.front().rfind("Stories", 0)) << added.front();
    EXPECT_EQ(added.front(), main.front()) << "a watch goes before the lists";
    ExpectDialogShot("news-watch");
}

TEST_F(SubscriptionDialogsEndToEndTest, OpenUrlNavigatesOnOkAndNotOnCancel)
{
    Run(Command(FrameCommandIds::kOpenUrl));
    Run("set dialog url " + Url("/page.html"));
    Run("shot dialog " + Shot("open-url"));
    Run("click dialog ok");
    Run("wait frame browser page \"Opened page\" 60");
    const JsonValue browsed = DumpFrame("browsed.json");
    Run(Command(FrameCommandIds::kOpenUrl));
    Run("set dialog url http://127.0.0.1:1/never.html");
    Run("click dialog cancel");
    DumpFrame("after-open-url.json");

    EXPECT_EQ(Url("/page.html"), browsed["browser"]["url"].String());
    EXPECT_EQ(0u, s_shared->server.HitCount("/never.html"));
    ExpectDialogShot("open-url");
}

TEST_F(SubscriptionDialogsEndToEndTest, TheListChooserTakesAnAddressIntoTheChosenListAndCancelsAnImport)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-chooser.json")["tree"], {"Main", "Sport"});
    const std::string chooser = File("chooser.json");
    const std::string localFeed = File("local.rss");
    std::ofstream(localFeed) << RssFeedText("local", 1);
    // An address from the browser goes into Sport; a local feed file's import is cancelled.
    Run("post frame " + std::to_string(FrameMessages::WM_APP_SUBSCRIBE_URL) + " " + Url("/gamma.xml"));
    Run("set dialog list Sport");
    Run("shot dialog " + Shot("list-chooser"));
    Run("click dialog ok");
    Run("wait frame tree Main/Sport/gamma 60");
    // Delete with the focus in the item list removes the selected row, not the tree's node.
    Run("click frame items 0");
    Run("focus frame items");
    Run(Command(FrameCommandIds::kDelete));
    Run("wait frame items 1 30");
    Run("post frame " + std::to_string(FrameMessages::WM_APP_OPEN_RSS_FILE) + " " + Argument(localFeed));
    Run("dump dialog " + chooser);
    Run("click dialog cancel");
    const JsonValue end = DumpFrame("after-chooser.json");

    EXPECT_EQ("Import RSS From File ...", ReadJson(chooser)["title"].String());
    // The clicked row was read: the new node counts the other one.
    EXPECT_EQ((std::vector<std::string>{"gamma (1)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "Sport"})));
    EXPECT_EQ(1u, end["items"].Size()) << "gamma's two rows less the deleted one";
    const std::vector<std::string> prompts = PromptTexts(end);
    EXPECT_EQ(0u, std::count_if(prompts.begin(), prompts.end(),
                                [](const std::string& text) { return text.rfind("Are you sure", 0) == 0; }));
    const std::string gammaItems =
        "SELECT * FROM item WHERE attributes = -1 AND feed = " + Quoted(Url("/gamma.xml"));
    EXPECT_TRUE(WaitFor([&] { return ListFile("user0.mdb").Count(gammaItems) == 1; }))
        << ListFile("user0.mdb").Count(gammaItems) << " rows marked deleted";
    ExpectDialogShot("list-chooser");
}

TEST_F(SubscriptionDialogsEndToEndTest, FeedsAPageAnnouncesAreOfferedAndTheCheckedOnesSubscribed)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-page-feeds.json")["tree"], {"Main", "News"});
    const std::string offered = File("page-feeds.json");
    Run("set frame browser " + Url("/announcing.html"));
    Run("wait frame browser page \"Announcing page\" 60");
    // Look for News Feed: both feeds offered, the Atom one checked into News.
    Run(Command(FrameCommandIds::kLookForFeeds));
    Run("wait dialog title \"Import RSS Feeds\" 60");
    Run("dump dialog " + offered);
    Run("shot dialog " + Shot("page-feeds"));
    Run("check dialog feeds 1 1");
    Run("set dialog list News");
    Run("click dialog ok");
    Run("wait frame tree Main/News/Epsilon 60");
    // The status bar's feed picture offers them again; cancelled, nothing more is subscribed.
    Run("click frame status");
    Run("wait dialog title \"Import RSS Feeds\" 60");
    Run("click dialog cancel");
    Run("wait dialog closed");
    const JsonValue end = DumpFrame("after-page-feeds.json");

    const JsonValue dialog = ReadJson(offered);
    const JsonValue& rows = dialog["controls"]["feeds"]["rows"];
    ASSERT_EQ(2u, rows.Size());
    EXPECT_EQ("Delta", rows[0]["texts"][0].String());
    EXPECT_EQ(Url("/delta.xml"), rows[0]["texts"][2].String());
    EXPECT_EQ("Epsilon", rows[1]["texts"][0].String());
    EXPECT_EQ(Url("/epsilon.atom"), rows[1]["texts"][2].String());
    EXPECT_EQ(2u, dialog["controls"]["list"]["items"].Size());
    EXPECT_EQ((std::vector<std::string>{"Epsilon (1)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})));
    EXPECT_EQ(
        0, ListFile("default.mdb").Count("SELECT * FROM channel WHERE feed = " + Quoted(Url("/delta.xml"))));
    ExpectDialogShot("page-feeds");
}

TEST_F(SubscriptionDialogsEndToEndTest, AFeedTheBrowserIsLedToIsSubscribedNotShownAsText)
{
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-feed-link.json")["tree"], {"Main", "News"});
    Run("set frame browser " + Url("/zeta.xml"));
    Run("wait dialog title \"Add Subscription to List\" 60");
    Run("set dialog list News");
    Run("click dialog ok");
    Run("wait frame tree Main/News/zeta 60");
    const JsonValue end = DumpFrame("after-feed-link.json");

    EXPECT_EQ((std::vector<std::string>{"zeta (2)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})));
    EXPECT_EQ(std::string::npos, end["browser"]["url"].String().find("zeta"))
        << "the feed's text is not shown";
}

TEST_F(SubscriptionDialogsEndToEndTest, ASubscriptionWaitingForItsServerLeavesTheWindowAtWork)
{
    ResponseGate gate;
    s_shared->server.Get("/held.xml", gate.Holding(RssFeedText("held", 1), "application/rss+xml"));
    const std::vector<std::string> before =
        ChildLabels(DumpFrame("before-held.json")["tree"], {"Main", "News"});
    Run(Command(FrameCommandIds::kNewSubscription));
    Run("set dialog url " + Url("/held.xml"));
    Run("set dialog list News");
    Run("click dialog ok");
    RunAll();
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // The server holds its answer: the window still answers, and says what it waits for.
    const JsonValue waiting = DumpFrame("while-held.json");
    gate.Open();
    Run("wait frame tree Main/News/held 60");
    const JsonValue end = DumpFrame("after-held.json");

    EXPECT_EQ("Subscribing to " + Url("/held.xml") + " ...", waiting["status"][0].String());
    EXPECT_TRUE(NewLabels(before, ChildLabels(waiting["tree"], {"Main", "News"})).empty());
    EXPECT_EQ((std::vector<std::string>{"held (1)"}),
              NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})));
}

TEST_F(SubscriptionDialogsEndToEndTest, EscCancelsASubscriptionWhoseServerNeverAnswersAndNothingIsAdded)
{
    // The gate stays shut: only the user ends this fetch.
    ResponseGate gate;
    s_shared->server.Get("/hanging.xml", gate.Holding(RssFeedText("hanging", 1), "application/rss+xml"));
    const JsonValue start = DumpFrame("before-hanging.json");
    const std::vector<std::string> before = ChildLabels(start["tree"], {"Main", "News"});
    Run(Command(FrameCommandIds::kNewSubscription));
    Run("set dialog url " + Url("/hanging.xml"));
    Run("set dialog list News");
    Run("click dialog ok");
    RunAll();
    ASSERT_TRUE(gate.WaitForArrivals(1));
    Run("focus frame items");
    Run("press app escape");
    Run("release app escape");
    const std::string cancelled = "Subscribing to " + Url("/hanging.xml") + " was cancelled.";
    JsonValue end;
    EXPECT_TRUE(WaitFor([&] {
        end = DumpFrame("after-hanging.json");
        return end["status"][0].String() == cancelled;
    }));

    EXPECT_EQ(cancelled, end["status"][0].String());
    EXPECT_TRUE(NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})).empty());
    EXPECT_EQ(start["prompts"].Size(), end["prompts"].Size()) << "no question, no error";
    EXPECT_EQ(0, ListFile("default.mdb")
                     .Count("SELECT feed FROM channel WHERE feed = " + Quoted(Url("/hanging.xml"))));
}

TEST_F(SubscriptionDialogsEndToEndTest, AnAddressGivingNoFeedIsNamedAndAddedOnlyWhenStillWanted)
{
    const JsonValue start = DumpFrame("before-no-feed.json");
    const std::vector<std::string> before = ChildLabels(start["tree"], {"Main", "News"});
    std::size_t prompts = start["prompts"].Size();
    const struct
    {
        const char* path;
        const char* answer;
        const char* why; // what the message says after the address
    } cases[] = {
        {"/page.html", "no", " is not a feed: the document holds no RSS, RDF or Atom channel"},
        {"/broken.xml", "no", " is not a feed: Failed to load/parse XML Document"},
        {"/nowhere.xml", "no", " is not a feed: Failed to download "},
        {"/broken.xml", "yes", " is not a feed: Failed to load/parse XML Document"},
    };
    for (const auto& entry : cases)
    {
        Run(std::string("answer message-box ") + entry.answer);
        Run(Command(FrameCommandIds::kNewSubscription));
        Run("set dialog url " + Url(entry.path));
        Run("set dialog list News");
        Run("click dialog ok");
        Run("wait message-box " + std::to_string(++prompts) + " 60");
    }
    // A feed without a title is named by its address.
    Run(Command(FrameCommandIds::kNewSubscription));
    Run("set dialog url " + Url("/untitled.xml"));
    Run("set dialog list News");
    Run("click dialog ok");
    JsonValue end;
    const std::vector<std::string> expected{Url("/broken.xml"), Url("/untitled.xml") + " (1)"};
    EXPECT_TRUE(WaitFor([&] {
        end = DumpFrame("after-no-feed.json");
        return NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})).size() == expected.size();
    }));

    EXPECT_EQ(expected, NewLabels(before, ChildLabels(end["tree"], {"Main", "News"})));
    const std::vector<std::string> texts = PromptTexts(end);
    ASSERT_GE(texts.size(), std::size(cases));
    for (std::size_t n = 0; n < std::size(cases); ++n)
    {
        const std::string& text = texts[texts.size() - std::size(cases) + n];
        EXPECT_EQ(0u, text.rfind(Url(cases[n].path) + cases[n].why, 0)) << text;
        EXPECT_NE(std::string::npos, text.find("Subscribe to it all the same?")) << text;
    }
    EXPECT_EQ(
        0, ListFile("default.mdb").Count("SELECT * FROM channel WHERE feed = " + Quoted(Url("/page.html"))));
}
