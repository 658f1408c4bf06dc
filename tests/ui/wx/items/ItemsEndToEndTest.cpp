// Reading in the real program: a feed selected in the tree fills the item list, a click renders the
// row from its template into the browser pane and marks it read, and a stranger's hostile item
// shows as inert text. What the window shows follows the items: a refresh's new items reach the
// rows, the counts of the labels and the title; search results say so.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include "foundation/messaging/FrameMessages.h"

#include <wx/image.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace quenlark::test;

namespace
{

// Each test starts the program against a prepared list database, the tree text here and a local
// HTTP server, queues script commands that select, click, press keys or dump state, waits for them
// to finish, and then checks the JSON dumps and screenshots the program wrote. SetUp works in a
// fixed order: it creates the list, serves a three-item RSS feed, adds a channel row pointing at
// it, writes the tree file and the general settings, and calls DeleteConfig only after every write
// through the config. The tree holds one channel with the News list and a keyword watch on the
// word story. Commands pile up on the program's queue, and every wait covers all commands queued
// so far.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <keyword name="Story watch" value="story"/>
  </channel>
</Quenlark>
)";

// The band at the top of the program's item templates.
constexpr unsigned char kBand[] = {0x2b, 0x5f, 0x8a};

// The fixture owns the feed server and the program handle. The base class is built before these
// members, so m_dir's path exists by the time m_program is initialised from it.
class ItemsEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb"});
        // This markup is entity-escaped, so the item's description becomes a script tag, an img
        // with an onerror handler and an app:exit link. The first test checks that none of them
        // reaches the rendered page.
        const std::string hostile =
            "&lt;script&gt;document.title='owned'&lt;/script&gt;&lt;img src=x "
            "onerror=\"document.title='owned'\"&gt;&lt;a href=\"app:exit\"&gt;quit&lt;/a&gt;";
        // The feed lists the items oldest first, yet the tests expect Alpha 2 as row 0 and Alpha 0
        // as the last row.
        ServeFeed(Item("Alpha 0", "&lt;p&gt;First story&lt;/p&gt;") + Item("Alpha 1", hostile) +
                  Item("Alpha 2", "&lt;p&gt;Newest story&lt;/p&gt;"));
        ListFile list;
        // This channel row ties the list to the served URL. The feed's node under News and the
        // window title both come back as Alpha.
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted(m_server.Url("/alpha.xml")) + ", 'Alpha')"));
        // The temporary ofstream is flushed and closed at the end of this statement, so the tree
        // is on disk before the program starts.
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        // The settings are read, changed and written back as a whole struct, so the other general
        // settings keep their values.
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    // This replaces what /alpha.xml answers. The refresh test calls it a second time while the
    // program runs, to publish five items under the same URL.
    void ServeFeed(const std::string& items)
    {
        m_server.ServeText("/alpha.xml",
                           "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Alpha</title><link>" +
                               m_server.BaseUrl() + "/</link><description>d</description>" + items +
                               "</channel></rss>",
                           "application/rss+xml");
    }

    // Queues the commands, then waits until every command queued so far has finished, not only
    // these, within 180 seconds by default. A fatal ASSERT here only leaves this helper, so the
    // calling test goes on after a failed wait. The program's failure text is printed with it.
    void Run(const std::vector<std::string>& commands, std::chrono::seconds limit = std::chrono::seconds(180))
    {
        for (const std::string& command : commands)
            m_program.AddCommand(command);
        std::string failure;
        ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), limit, &failure)) << failure;
    }

    // Builds the script line that fires a frame menu command by its numeric id, such as
    // kRefreshNow or kFind.
    static std::string Command(unsigned id) { return "command frame " + std::to_string(id); }

    // The labels of the tree's nodes below the channel, in order.
    static std::vector<std::string> Labels(const JsonValue& frame)
    {
        std::vector<std::string> labels;
        // Finds the top node labelled Quenlark. If none matches, the loop stops on the last node
        // rather than running past the end. With two top nodes and Quenlark second, top ends at 1.
        std::size_t top = 0;
        while (top + 1 < frame["tree"].Size() && frame["tree"][top]["label"].String() != "Quenlark")
            ++top;
        const JsonValue& channel = frame["tree"][top];
        // Only two levels are read: each node under the channel, followed at once by its own
        // children. News therefore comes before Alpha (4), and the watch comes after both.
        for (std::size_t i = 0; i < channel["children"].Size(); ++i)
        {
            const JsonValue& node = channel["children"][i];
            labels.push_back(node["label"].String());
            for (std::size_t j = 0; j < node["children"].Size(); ++j)
                labels.push_back(node["children"][j]["label"].String());
        }
        return labels;
    }

    // The link's path is the title from its seventh character on, so "Alpha 2" links to /2 and
    // "Beta 0" links to /0. A title shorter than six characters makes substr throw.
    std::string Item(const std::string& title, const std::string& description) const
    {
        return "<item><title>" + title + "</title><link>" + m_server.Url("/" + title.substr(6)) +
               "</link><description>" + description + "</description></item>";
    }

    // Declared before m_program, so the server is destroyed after the program handle.
    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(ItemsEndToEndTest, AClickedRowIsRenderedFromItsTemplateAndMarkedRead)
{
    // Start only launches the program. Every later step is a queued command that the program
    // carries out in order.
    ASSERT_TRUE(m_program.Start());
    const std::string before = m_program.File("before.json");
    const std::string items = m_program.File("items.json");
    const std::string hostile = m_program.File("hostile.json");
    const std::string page = m_program.File("page.png");
    // The list is awaited for three rows twice, before the click and again after the page shows.
    // The items dump is taken only after the second wait.
    for (const std::string& command :
         {std::string("wait frame idle 120"), std::string("select frame tree Quenlark/News/Alpha"),
          std::string("wait frame items 3 60"), "dump frame items " + before,
          std::string("click frame items 0"), std::string("wait frame browser page \"Newest story\" 60"),
          std::string("wait frame items 3 60"), "dump frame items " + items})
        m_program.AddCommand(command);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;

    // The feed's node counted three unread items; the rendered one is read now.
    EXPECT_EQ(ReadJson(before)["treeSelection"].String(), "Alpha (3)");
    const JsonValue rows = ReadJson(items);
    ASSERT_EQ(rows["rows"].Size(), 3u);
    // Row 0 is the newest item, Alpha 2. Clicking it shows Alpha 2's page, whose address is /2 as
    // Item derives it.
    EXPECT_EQ(rows["rows"][0]["title"].String(), "Alpha 2");
    EXPECT_TRUE(rows["rows"][0]["read"].Bool());
    EXPECT_FALSE(rows["rows"][1]["read"].Bool());
    EXPECT_EQ(rows["selected"].Int(), 0);
    // The label counts unread items, so reading one row drops it from 3 to 2.
    EXPECT_EQ(rows["treeSelection"].String(), "Alpha (2)");
    EXPECT_NE(rows["page"]["source"].String().find("Alpha 2"), std::string::npos);
    EXPECT_NE(rows["page"]["source"].String().find("quenlark-news"), std::string::npos);
    EXPECT_EQ(rows["page"]["address"].String(), m_server.Url("/2"));

    // The browser pane (below the list, right of the tree) shows the template's band.
    EXPECT_TRUE(ShotUntil(
        m_program, page,
        [](const wxImage& image) {
            // The browser pane is taken to be the region from 30% to 90% of the shot's width and
            // height. On an 800-pixel-wide shot that is x from 240 to 720.
            const wxRect browser(image.GetWidth() * 3 / 10, image.GetHeight() * 3 / 10,
                                 image.GetWidth() * 6 / 10, image.GetHeight() * 6 / 10);
            // The check passes once more than 20 pixels per column of the region lie within 12 of
            // the band colour, for example over 9600 pixels in a 480-wide region. ShotUntil is
            // given 60 seconds for this to hold.
            return CountPixels(image, browser, [](unsigned char r, unsigned char g, unsigned char b) {
                       return NearColour(r, g, b, kBand[0], kBand[1], kBand[2], 12);
                   }) > browser.width * 20;
        },
        std::chrono::seconds(60)));

    // A stranger's scripts, handlers and command links do not reach the page.
    m_program.AddCommand("click frame items 1");
    // Waiting for the link text and the item's title confirms that the hostile item did render.
    // The missing markers below then show that the markup was stripped, not that the page was
    // empty.
    m_program.AddCommand("wait frame browser page \"quit\" 60");
    m_program.AddCommand("wait frame browser title \"Alpha 1\" 60");
    m_program.AddCommand("dump frame items " + hostile);
    // close frame is queued ahead of the wait, so Wait below returns the program's exit code,
    // which is expected to be 0.
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
    const JsonValue attacked = ReadJson(hostile);
    EXPECT_EQ(attacked["page"]["title"].String(), "Alpha 1");
    const std::string source = attacked["page"]["source"].String();
    // Each marker is searched for in the rendered source and named in the message when it is
    // found.
    for (const char* banned : {"<script", "onerror", "app:exit"})
        EXPECT_EQ(source.find(banned), std::string::npos) << banned;
}

TEST_F(ItemsEndToEndTest, AFeedsLinksToLocalFilesAreNotFollowed)
{
    // The secret is a local HTML file. Its body marker must never appear in any page the program
    // shows.
    const std::string secret =
        "file://" + m_dir.Write("secret.html", "<html><head><title>Secret</title></head>"
                                               "<body>SECRET-CONTENT</body></html>");
    // Both the item's link and an anchor inside its description point at the file URL.
    m_server.ServeText("/local.xml",
                       "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Local</title><link>" +
                           m_server.BaseUrl() +
                           "/</link><description>d</description><item><title>Local 0</title>"
                           "<link>" +
                           secret + "</link><description>&lt;p&gt;Local story &lt;a href=\"" + secret +
                           "\"&gt;read&lt;/a&gt;&lt;/p&gt;</description></item></channel></rss>",
                       "application/rss+xml");
    {
        // The ListFile lives in its own scope, so it is destroyed before the program starts.
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted(m_server.Url("/local.xml")) + ", 'Local')"));
    }
    ASSERT_TRUE(m_program.Start());
    const std::string shown = m_program.File("shown.json");
    const std::string opened = m_program.File("opened.json");
    // The message is sent only after the shown dump, so shown.json holds the rendered description
    // before the item is opened.
    for (const std::string& command :
         {std::string("wait frame idle 120"), std::string("select frame tree Quenlark/News/Local"),
          std::string("wait frame items 1 60"), std::string("click frame items 0"),
          std::string("wait frame browser page \"Local story\" 60"), "dump frame items " + shown,
          "send frame " + std::to_string(FrameMessages::WM_APP_OPEN_ITEM)})
        m_program.AddCommand(command);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    // Opening the item would have shown the file by now.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    m_program.AddCommand("dump frame items " + opened);
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    const std::string page = ReadJson(shown)["page"]["source"].String();
    // The anchor survives as a bare <a> without its href, so the story's link text stays readable.
    EXPECT_NE(page.find("<a>read</a>"), std::string::npos) << page;
    EXPECT_EQ(page.find("href=\"" + secret), std::string::npos) << "neither the item's link nor the story's";
    const JsonValue after = ReadJson(opened);
    // The later dump still holds the story and none of the file's body, so the page never moved to
    // the file.
    EXPECT_EQ(after["page"]["source"].String().find("SECRET-CONTENT"), std::string::npos);
    EXPECT_NE(after["page"]["source"].String().find("Local story"), std::string::npos);
}

TEST_F(ItemsEndToEndTest, AtomEntriesShowTheirOwnDates)
{
    // Older carries both published and a later updated time. Newer carries only updated, with a
    // +01:00 offset.
    m_server.ServeText(
        "/atom.xml",
        "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom</title>"
        "<entry><title>Older</title><link href=\"" +
            m_server.Url("/older") +
            "\"/>"
            "<published>2006-01-02T09:00:00Z</published><updated>2008-01-01T00:00:00Z</updated></entry>"
            "<entry><title>Newer</title><link href=\"" +
            m_server.Url("/newer") +
            "\"/>"
            "<updated>2007-03-04T05:06:07+01:00</updated></entry></feed>",
        "application/atom+xml");
    {
        ListFile list;
        ASSERT_TRUE(list.Run("INSERT INTO channel (feed, title) VALUES (" +
                             Quoted(m_server.Url("/atom.xml")) + ", 'Atom')"));
    }
    ASSERT_TRUE(m_program.Start());
    const std::string items = m_program.File("atom.json");
    for (const std::string& command :
         {std::string("wait frame idle 120"), std::string("select frame tree Quenlark/News/Atom"),
          std::string("wait frame items 2 60"), "dump frame items " + items, std::string("close frame")})
        m_program.AddCommand(command);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue rows = ReadJson(items)["rows"];
    ASSERT_EQ(rows.Size(), 2u);
    // Rows are keyed by title because their order is not asserted here.
    std::map<std::string, std::string> dates;
    for (const JsonValue& row : rows.Items())
        dates[row["title"].String()] = row["date"].String();
    // Older shows its published time rather than its later updated time.
    EXPECT_EQ(dates["Older"], "2006-01-02 09:00:00");
    // Newer shows the clock time exactly as written, 05:06:07, with the offset dropped rather than
    // applied.
    EXPECT_EQ(dates["Newer"], "2007-03-04 05:06:07");
}

TEST_F(ItemsEndToEndTest, ARefreshReachesTheShownListTheLabelsAndTheTitleKeepingTheSelection)
{
    ASSERT_TRUE(m_program.Start());
    const std::string refreshed = m_program.File("refreshed.json");
    const std::string frame = m_program.File("frame.json");
    // Row 1, Alpha 1, is clicked so the selection is not at the top. When two newer items arrive,
    // it has to move down with its item.
    Run({"wait frame idle 120", "select frame tree Quenlark/News/Alpha", "wait frame items 3 60",
         "click frame items 1", "wait frame browser title \"Alpha 1\" 60"});

    // Two new items on the server; Refresh Now stores them while Alpha stays selected.
    ServeFeed(Item("Alpha 0", "&lt;p&gt;First story&lt;/p&gt;") +
              Item("Alpha 1", "&lt;p&gt;Middle&lt;/p&gt;") +
              Item("Alpha 2", "&lt;p&gt;Newest story&lt;/p&gt;") +
              Item("Alpha 3", "&lt;p&gt;Later story&lt;/p&gt;") +
              Item("Alpha 4", "&lt;p&gt;Latest story&lt;/p&gt;"));
    {
        // The feed is due again (as its time to live has passed).
        ListFile list;
        ASSERT_TRUE(list.Run("UPDATE channel SET lastupdate = NULL"));
    }
    // Five rows in the list show that the refresh reached the list already on screen. The frame
    // dump is taken in the same run for the title and labels.
    Run({Command(FrameCommandIds::kRefreshNow), "wait frame items 5 120", "dump frame items " + refreshed,
         "dump frame " + frame, "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue items = ReadJson(refreshed);
    ASSERT_EQ(items["rows"].Size(), 5u);
    EXPECT_EQ(items["rows"][0]["title"].String(), "Alpha 4");
    // The row the user read stays selected and its page stays.
    ASSERT_GE(items["selected"].Int(), 0);
    // The selected index is read from the dump, not assumed. With Alpha 4, 3 and 2 ahead of it,
    // Alpha 1 sits at index 3.
    EXPECT_EQ(items["rows"][static_cast<std::size_t>(items["selected"].Int())]["title"].String(), "Alpha 1");
    EXPECT_EQ(items["page"]["title"].String(), "Alpha 1");
    // Four unread: the label, the title and the watch over the stories count them.
    EXPECT_EQ(items["treeSelection"].String(), "Alpha (4)");
    const JsonValue window = ReadJson(frame);
    // The title joins the program name, the feed label with its count and the feed URL.
    EXPECT_EQ(window["title"].String(), "Quenlark - Alpha (4) - " + m_server.Url("/alpha.xml"));
    // The watch also counts 4: the unread Alpha 0, 2, 3 and 4 all say story, and the read Alpha 1
    // does not.
    EXPECT_EQ(Labels(window), (std::vector<std::string>{"News", "Alpha (4)", "Story watch (4)"}));
}

TEST_F(ItemsEndToEndTest, ReadingInAWatchCountsEverywhereAndTheCountIsNoPartOfTheWatchsName)
{
    ASSERT_TRUE(m_program.Start());
    const std::string watch = m_program.File("watch.json");
    const std::string read = m_program.File("read.json");
    // The watch's path is quoted because its label contains a space.
    Run({"wait frame idle 120", "select frame tree \"Quenlark/Story watch\"", "wait frame items 2 60",
         "dump frame " + watch, "click frame items 0", "wait frame browser page \"story\" 60",
         "wait frame items 2 60", "dump frame " + read, "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    // Two items tell a story; both are unread, then one of them is read.
    const JsonValue before = ReadJson(watch);
    // Before reading, the watch matches only Alpha 0 and 2, because the hostile Alpha 1 never says
    // story. Reading one row lowers both the feed's count and the watch's count.
    EXPECT_EQ(Labels(before), (std::vector<std::string>{"News", "Alpha (3)", "Story watch (2)"}));
    EXPECT_EQ(before["title"].String(), "Quenlark News Watch - Story watch (2)");
    const JsonValue after = ReadJson(read);
    EXPECT_EQ(Labels(after), (std::vector<std::string>{"News", "Alpha (2)", "Story watch (1)"}));
    EXPECT_EQ(after["title"].String(), "Quenlark News Watch - Story watch (1)");

    // The tree file keeps the watch's name alone.
    std::ifstream file(GetConfig()->GetTreeFile().GetPath().GetString());
    std::stringstream saved;
    saved << file.rdbuf();
    // The exact attribute is searched for, so a count such as (1) must not have been saved into
    // the name.
    EXPECT_NE(saved.str().find("name=\"Story watch\""), std::string::npos) << saved.str();
}

TEST_F(ItemsEndToEndTest, SearchResultsSayWhatTheyAreUntilANodeIsSelectedAgain)
{
    ASSERT_TRUE(m_program.Start());
    const std::string results = m_program.File("results.json");
    const std::string again = m_program.File("again.json");
    // Find is answered by typing the phrase and pressing OK, and one row matches Newest. Selecting
    // News and then Alpha again brings the normal title and status back.
    Run({"wait frame idle 120", "select frame tree Quenlark/News/Alpha", "wait frame items 3 60",
         Command(FrameCommandIds::kFind), "set dialog phrase Newest", "end dialog ok", "wait dialog closed",
         "wait frame items 1 60", "dump frame " + results, "select frame tree Quenlark/News",
         "select frame tree Quenlark/News/Alpha", "wait frame items 3 60", "dump frame " + again,
         "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue shown = ReadJson(results);
    EXPECT_EQ(shown["title"].String(), "Quenlark - Search results for \"Newest\"");
    // The first status bar field carries the same words as the title.
    EXPECT_EQ(shown["status"][0].String(), "Search results for \"Newest\"");
    const JsonValue back = ReadJson(again);
    EXPECT_EQ(back["title"].String(), "Quenlark - Alpha (3) - " + m_server.Url("/alpha.xml"));
    // Once a node is selected again, the status bar returns to Ready.
    EXPECT_EQ(back["status"][0].String(), "Ready");
}

TEST_F(ItemsEndToEndTest, EndAndHomeShowTheRowTheySelectAsAClickDoes)
{
    ASSERT_TRUE(m_program.Start());
    const std::string end = m_program.File("end.json");
    const std::string home = m_program.File("home.json");
    // The key presses go to the focused list. End moves to the oldest row, Alpha 0, whose page
    // says First story, and Home moves back to Alpha 2.
    Run({"wait frame idle 120", "select frame tree Quenlark/News/Alpha", "wait frame items 3 60",
         "click frame items 0", "wait frame browser page \"Newest story\" 60", "focus frame items",
         "press app end", "release app end", "wait frame browser page \"First story\" 60",
         "wait frame items 3 60", "dump frame items " + end, "press app home", "release app home",
         "wait frame browser page \"Newest story\" 60", "dump frame items " + home, "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    // End selected the oldest row, which is shown and read; Home the newest again.
    const JsonValue last = ReadJson(end);
    // The oldest of the three rows is index 2. Being shown marks it read, just as a click does.
    EXPECT_EQ(last["selected"].Int(), 2);
    EXPECT_EQ(last["page"]["title"].String(), "Alpha 0");
    EXPECT_TRUE(last["rows"][2]["read"].Bool());
    EXPECT_EQ(ReadJson(home)["selected"].Int(), 0);
}

TEST_F(ItemsEndToEndTest, ANewSubscriptionIsTheSelectedNodeAndNamedInTheTitle)
{
    m_server.ServeText("/beta.xml",
                       "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Beta</title><link>" +
                           m_server.BaseUrl() + "/</link><description>d</description>" +
                           Item("Beta 0", "&lt;p&gt;Beta story&lt;/p&gt;") + "</channel></rss>",
                       "application/rss+xml");
    ASSERT_TRUE(m_program.Start());
    const std::string added = m_program.File("added.json");
    // Subscribing is posted as a message carrying the URL. The dialog that follows is accepted
    // with OK, and the new node appears under News with one unread item.
    Run({"wait frame idle 120", "select frame tree Quenlark/News/Alpha", "wait frame items 3 60",
         "post frame " + std::to_string(FrameMessages::WM_APP_SUBSCRIBE_URL) + " " +
             m_server.Url("/beta.xml"),
         "wait dialog 60", "click dialog ok", "wait dialog closed",
         "wait frame tree \"Quenlark/News/Beta (1)\" 60", "wait frame items 1 60", "dump frame " + added,
         "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue frame = ReadJson(added);
    EXPECT_EQ(frame["title"].String(), "Quenlark - Beta (1) - " + m_server.Url("/beta.xml"));
    std::vector<std::string> selected;
    // Walks the top nodes, their lists and then their feeds, collecting every selected feed, so
    // exactly one node, Beta, may be selected.
    for (const JsonValue& top : frame["tree"].Items())
        for (const JsonValue& list : top["children"].Items())
            for (const JsonValue& feed : list["children"].Items())
                if (feed["selected"].Bool())
                    selected.push_back(feed["label"].String());
    EXPECT_EQ(selected, std::vector<std::string>{"Beta (1)"});
}

// The row's context menu in the real program: its commands are available, not greyed.
TEST_F(ItemsEndToEndTest, ARowsContextMenuOffersItsCommands)
{
    ASSERT_TRUE(m_program.Start());
    const std::string menu = m_program.File("menu.json");
    Run({"wait frame idle 120", "select frame tree Quenlark/News/Alpha", "wait frame items 3 60",
         "menu frame items 1", "wait menu 30", "dump menu " + menu, "press app escape", "release app escape",
         "wait menu closed 30", "close frame"});
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue shown = ReadJson(menu);
    ASSERT_GT(shown["items"].Size(), 0u);
    // Item names and enabled flags are paired by index, so the two arrays must be the same length
    // before the loop.
    ASSERT_EQ(shown["enabled"].Size(), shown["items"].Size());
    for (std::size_t i = 0; i < shown["items"].Size(); ++i)
        EXPECT_TRUE(shown["enabled"][i].Bool()) << shown["items"][i].String();
}
