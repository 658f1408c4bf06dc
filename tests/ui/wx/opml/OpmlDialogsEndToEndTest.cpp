// The outline, search and directory dialogs in the running program, driven through the test script
// hook: each opens, takes input and closes with OK and with Cancel, and what OK asked for is done
// (feeds imported into the chosen list, a list exported, a search over either list, a directory
// added and the list written). Every dialog is photographed (QUENLARK_SHOT_DIR keeps the pictures).

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/CanaryListener.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/ResponseGate.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <fstream>

using namespace quenlark::test;

namespace
{

// Each test prepares two lists, News and Radio, three served RSS feeds and the tree text here
// naming both lists. It then starts the program and queues commands that open a dialog through a
// frame command id, fill or photograph it, end it with OK or Cancel, and dump frame or dialog
// state as JSON. The fixture keeps a fixed order. Dump queues a frame dump and waits for the whole
// queue before reading the file. Shot only queues a screenshot and records its name. Close ends
// the frame, checks the exit code and only then loads each recorded picture. The free functions
// flatten a tree dump into one string and collect sorted row titles.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <newsfeed name="Radio" url="user1.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// The labels of a dump's tree, children in braces.
std::string Labels(const JsonValue& nodes)
{
    // Each label is followed by a semicolon, and a node with children recurses into braces. A list
    // holding two feeds gives Radio{Alpha (2);Beta (2);};, and a single child with an empty label
    // gives {;}.
    std::string out;
    for (const JsonValue& node : nodes.Items())
    {
        out += node["label"].String();
        if (node["children"].Size() != 0)
            out += "{" + Labels(node["children"]) + "}";
        out += ";";
    }
    return out;
}

std::vector<std::string> RowTitles(const JsonValue& state)
{
    std::vector<std::string> titles;
    for (const JsonValue& row : state["items"].Items())
        titles.push_back(row["title"].String());
    // The titles are sorted, so the checks do not depend on the list's row order.
    std::sort(titles.begin(), titles.end());
    return titles;
}

class OpmlDialogsEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user1.mdb"});
        // Alpha, Beta and Gamma are each served at /Name.xml with two items. The imported feeds
        // later show that as (2).
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            m_server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    std::string Command(unsigned id) const { return "command frame " + std::to_string(id); }

    // Waits for every command queued so far. The fatal ASSERT only leaves this helper, so callers
    // keep going after a failed wait.
    void Run()
    {
        std::string failure;
        ASSERT_TRUE(
            m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
            << failure;
    }

    // A parse error is a non-fatal failure naming the file. The value is returned anyway, so the
    // later checks still run and fail on their own.
    JsonValue Read(const std::string& path)
    {
        std::string error;
        const JsonValue value = JsonValue::Parse(ReadFileText(path), &error);
        EXPECT_TRUE(error.empty()) << path << ": " << error;
        return value;
    }

    // This blocks. It waits for every earlier command before reading the file, so the dump
    // reflects all of them.
    JsonValue Dump(const std::string& name)
    {
        const std::string path = m_program.File(name);
        m_program.AddCommand("dump frame " + path);
        Run();
        return Read(path);
    }

    // A screenshot of the open dialog.
    void Shot(const std::string& name)
    {
        m_program.AddCommand("shot dialog " + m_program.File(name));
        // The picture is checked only in CheckShots, after the program has exited.
        m_shots.push_back(name);
    }

    void CheckShots()
    {
        for (const std::string& name : m_shots)
        {
            wxImage picture;
            EXPECT_TRUE(picture.LoadFile(m_program.File(name), wxBITMAP_TYPE_PNG)) << name;
            // A loadable PNG wider than 100 pixels rules out an empty shot.
            EXPECT_GT(picture.GetWidth(), 100) << name;
        }
    }

    // Close frame must be the last command, because Wait then returns the exit code. The shots are
    // read only after that.
    void Close()
    {
        m_program.AddCommand("close frame");
        Run();
        EXPECT_EQ(m_program.Wait(), 0);
        CheckShots();
    }

    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
    std::vector<std::string> m_shots;
};

} // namespace

TEST_F(OpmlDialogsEndToEndTest, ImportAndExportTakeTheChosenFeedsAndList)
{
    // Both the document's external DTD and its parameter entity point at the canary. Any fetch of
    // either one is recorded there.
    CanaryListener canary;
    // Alpha is nested two folders deep, Beta uses url instead of xmlUrl, and Alpha appears again
    // under another title. With Gamma that gives four rows.
    const std::string opml = m_dir.Write(
        "import.opml", "<?xml version=\"1.0\"?>\n<!DOCTYPE opml SYSTEM \"" + canary.Url("/opml.dtd") +
                           "\" [\n<!ENTITY % remote SYSTEM \"" + canary.Url("/remote.dtd") +
                           "\">\n%remote;\n]>\n"
                           "<opml version=\"1.1\"><head><title>Shared Feeds</title></head><body>"
                           "<outline text=\"Folder\"><outline text=\"Inner\">"
                           "<outline type=\"rss\" text=\"Alpha\" description=\"First\" xmlUrl=\"" +
                           m_server.Url("/Alpha.xml") +
                           "\"/>"
                           "</outline><outline type=\"rss\" text=\"Beta\" url=\"" +
                           m_server.Url("/Beta.xml") +
                           "\"/></outline>"
                           "<outline type=\"rss\" text=\"Alpha again\" xmlUrl=\"" +
                           m_server.Url("/Alpha.xml") +
                           "\"/>"
                           "<outline type=\"rss\" text=\"Gamma\" xmlUrl=\"" +
                           m_server.Url("/Gamma.xml") +
                           "\"/>"
                           "</body></opml>\n");
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");

    // Import with no row checked: nothing to subscribe.
    m_program.AddCommand("answer file-dialog " + opml);
    m_program.AddCommand(Command(FrameCommandIds::kImport));
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");

    // Import: every row checked, then Gamma unchecked, into the second list.
    m_program.AddCommand("answer file-dialog " + opml);
    m_program.AddCommand(Command(FrameCommandIds::kImport));
    const std::string opened = m_program.File("import.json");
    m_program.AddCommand("dump dialog " + opened);
    // Select-all followed by unchecking row 3, Gamma, leaves Alpha, Beta and Alpha again checked.
    m_program.AddCommand("click dialog select-all");
    m_program.AddCommand("check dialog feeds 3 0");
    m_program.AddCommand("set dialog list Radio");
    Shot("import.png");
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    // The feeds are fetched and stored once the dialog has closed.
    m_program.AddCommand("wait frame tree Quenlark/Radio/Beta 60");
    // Their nodes come at once; the refresh pass fetches them, and the feed opened shows its items
    // and its list's counts.
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("select frame tree Quenlark/Radio/Alpha");
    m_program.AddCommand("wait frame items 2 60");
    const JsonValue imported = Dump("imported.json");
    const JsonValue dialog = Read(opened);
    // The dialog title carries the document's head title.
    EXPECT_EQ(dialog["title"].String(), "Import RSS Feeds : Shared Feeds");
    const JsonValue& rows = dialog["controls"]["feeds"]["rows"];
    ASSERT_EQ(rows.Size(), 4u);
    EXPECT_EQ(rows[0]["texts"][0].String(), "Alpha");
    EXPECT_EQ(rows[0]["texts"][1].String(), "First");
    EXPECT_EQ(rows[1]["texts"][2].String(), m_server.Url("/Beta.xml"));
    EXPECT_FALSE(rows[0]["checked"].Bool()) << "rows start unchecked";
    // The list choice offers the two lists named in the tree.
    EXPECT_EQ(dialog["controls"]["list"]["items"].Size(), 2u);
    // Radio gains Alpha and Beta once each, so the duplicate Alpha outline adds no second node.
    EXPECT_EQ(Labels(imported["tree"]), "Yellow Page{;};Quenlark{News;Radio{Alpha (2);Beta (2);};};");
    // Alpha was fetched once despite two checked rows. Gamma, left unchecked, was never fetched.
    EXPECT_EQ(m_server.HitCount("/Alpha.xml"), 1u);
    EXPECT_EQ(m_server.HitCount("/Gamma.xml"), 0u);
    EXPECT_FALSE(canary.WasContacted()) << "the document's DTD is never fetched";

    // Cancelled with every row checked: nothing more.
    m_program.AddCommand("answer file-dialog " + opml);
    m_program.AddCommand(Command(FrameCommandIds::kImport));
    m_program.AddCommand("click dialog select-all");
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    const JsonValue cancelled = Dump("cancelled.json");
    EXPECT_EQ(Labels(cancelled["tree"]), "Yellow Page{;};Quenlark{News;Radio{Alpha (2);Beta (2);};};");
    EXPECT_EQ(m_server.HitCount("/Gamma.xml"), 0u);

    // Export: the second list, to a file the save dialog gives; cancelled, no file is asked for.
    const std::string exported = m_program.File("radio.opml");
    m_program.AddCommand(Command(FrameCommandIds::kExport));
    const std::string chooser = m_program.File("export.json");
    m_program.AddCommand("dump dialog " + chooser);
    m_program.AddCommand("set dialog list Radio");
    Shot("export.png");
    // The save dialog's answer is queued before OK, so it is waiting when the export asks for a
    // file.
    m_program.AddCommand("answer file-dialog " + exported);
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    m_program.AddCommand(Command(FrameCommandIds::kExport));
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    const JsonValue done = Dump("exported.json");
    EXPECT_EQ(Read(chooser)["title"].String(), "Select List to Export");
    // The chooser's first dump, taken before Radio is set, shows the first list preselected.
    EXPECT_EQ(Read(chooser)["controls"]["list"]["selection"].Int(), 0);
    const std::string written = ReadFileText(exported);
    EXPECT_NE(written.find(m_server.Url("/Alpha.xml")), std::string::npos) << written;
    EXPECT_NE(written.find(m_server.Url("/Beta.xml")), std::string::npos) << written;
    const JsonValue& fileDialogs = done["fileDialogs"];
    ASSERT_EQ(fileDialogs.Size(), 4u) << "three imports and one export";
    // The fourth file dialog, the export, is a save dialog rather than an open one.
    EXPECT_FALSE(fileDialogs[3]["open"].Bool());
    Close();
}

TEST_F(OpmlDialogsEndToEndTest, ImportedFeedsAreNeverMarkedAsMissingTheirList)
{
    // Delta's items are whole, but the document goes on past its end; the page is no feed at all.
    m_server.ServeText("/Delta.xml", RssFeedText("Delta", 2) + "<trailing/>", "application/rss+xml");
    m_server.ServeText("/page.html", "<html><head><title>Page</title></head><body>No feed</body></html>",
                       "text/html");
    const std::string opml = m_dir.Write(
        "broken.opml", "<?xml version=\"1.0\"?>\n<opml version=\"1.1\"><body>"
                       "<outline type=\"rss\" text=\"Delta\" xmlUrl=\"" +
                           m_server.Url("/Delta.xml") + "\"/><outline type=\"rss\" text=\"Page\" xmlUrl=\"" +
                           m_server.Url("/page.html") + "\"/></body></opml>\n");
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("answer file-dialog " + opml);
    m_program.AddCommand(Command(FrameCommandIds::kImport));
    m_program.AddCommand("click dialog select-all");
    m_program.AddCommand("set dialog list Radio");
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    // Waiting on Page, the second outline, shows that both nodes exist before the refresh pass.
    m_program.AddCommand("wait frame tree Quenlark/Radio/Page 60");
    m_program.AddCommand("wait frame idle 120");
    // The feeds opened after the refresh pass fetched them.
    m_program.AddCommand("select frame tree Quenlark/Radio/Delta");
    m_program.AddCommand("select frame tree Quenlark/Radio/Page");
    const JsonValue imported = Dump("imported.json");

    // Delta counts its two items despite the trailing element. Page shows with no count at all.
    EXPECT_EQ(Labels(imported["tree"]), "Yellow Page{;};Quenlark{News;Radio{Delta (2);Page;};};");
    for (const JsonValue& top : imported["tree"].Items())
        for (const JsonValue& list : top["children"].Items())
            for (const JsonValue& feed : list["children"].Items())
                EXPECT_NE(feed["image"].Int(), 6)
                    << feed["label"].String() << " is not marked as missing its list";
    Close();
}

TEST_F(OpmlDialogsEndToEndTest, TheDirectoryBrowserClosesWhileADirectoryItFetchesHangs)
{
    // The gate holds its response until Open is called and counts the requests that arrive.
    ResponseGate gate;
    m_server.Get("/held.opml",
                 gate.Holding("<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>Held</title></head>"
                              "<body><outline text=\"News\"/></body></opml>",
                              "text/x-opml"));
    const std::string list = m_subscription + "/directory.xml";
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand(Command(FrameCommandIds::kBrowseDirectory));
    m_program.AddCommand("set dialog address " + m_server.Url("/held.opml"));
    m_program.AddCommand("click dialog add");
    Run();
    // Waits until the request has reached the server, so the dialog is ended in the middle of the
    // fetch.
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // The server holds its answer: the browser closes at once, and nothing of the directory stays.
    m_program.AddCommand("end dialog ok");
    // This limit of 10 seconds, shorter than the others, fails the wait if closing has to wait for
    // the held fetch.
    m_program.AddCommand("wait dialog closed 10");
    const JsonValue closed = Dump("closed.json");
    // The gate opens only after the dump, so the response cannot arrive before the dialog has
    // closed.
    gate.Open();

    EXPECT_EQ(gate.GetArrivals(), 1);
    // The saved directory list must not name the held directory.
    EXPECT_EQ(ReadFileText(list).find("held.opml"), std::string::npos);
    EXPECT_TRUE(closed["prompts"].Items().empty()) << "an ended fetch is no failure to report";
    Close();
}

TEST_F(OpmlDialogsEndToEndTest, FindSearchesEitherListAndTheDirectoryBrowserAddsADirectory)
{
    {
        // News gets two Harbour items and Radio gets one. Only Harbour archive carries an old
        // createdate.
        ListFile news("default.mdb");
        ASSERT_TRUE(news.Run("INSERT INTO channel (feed, title) VALUES ('http://127.0.0.1:1/n', 'N')"));
        ASSERT_TRUE(
            news.Run("INSERT INTO item (title, link, feed) VALUES ('Harbour news', 'http://127.0.0.1:1/n/1', "
                     "'http://127.0.0.1:1/n')"));
        ASSERT_TRUE(news.Run("INSERT INTO item (title, link, feed, createdate) VALUES ('Harbour archive', "
                             "'http://127.0.0.1:1/n/2', 'http://127.0.0.1:1/n', '2020-01-01')"));
        ListFile radio("user1.mdb");
        ASSERT_TRUE(radio.Run("INSERT INTO channel (feed, title) VALUES ('http://127.0.0.1:1/r', 'R')"));
        ASSERT_TRUE(radio.Run(
            "INSERT INTO item (title, link, feed) VALUES ('Harbour radio', 'http://127.0.0.1:1/r/1', "
            "'http://127.0.0.1:1/r')"));
    }
    const std::string feed = m_server.Url("/Alpha.xml");
    // Both served directories share one outline, a News folder with a Daily feed pointing at
    // Alpha. They differ only in their title.
    const auto directory = [&feed](const std::string& title) {
        return "<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>" + title +
               "</title></head><body>"
               "<outline text=\"News\"><outline type=\"rss\" text=\"Daily\" xmlUrl=\"" +
               feed +
               "\"/></outline>"
               "</body></opml>";
    };
    m_server.ServeText("/one.opml", directory("First Directory"), "text/x-opml");
    m_server.ServeText("/two.opml", directory("Second Directory"), "text/x-opml");
    const std::string list = m_subscription + "/directory.xml";
    // The saved directory list starts out holding One alone.
    std::ofstream(list) << "<?xml version=\"1.0\"?><QuenlarkDirectory><directory name=\"One\" url=\""
                        << m_server.Url("/one.opml") << "\"/></QuenlarkDirectory>";

    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");

    // Find: the first range is the last 14 days; the old item stays out. Then the second list.
    const std::string query = m_program.File("find.json");
    m_program.AddCommand(Command(FrameCommandIds::kFind));
    m_program.AddCommand("dump dialog " + query);
    m_program.AddCommand("set dialog phrase Harbour");
    Shot("find.png");
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    m_program.AddCommand("wait frame items 1 60");
    const JsonValue first = Dump("first.json");
    m_program.AddCommand(Command(FrameCommandIds::kFind));
    m_program.AddCommand("set dialog phrase Harbour");
    m_program.AddCommand("set dialog list Radio");
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    m_program.AddCommand("wait frame items 1 60");
    const JsonValue second = Dump("second.json");
    // This find is cancelled, so the list keeps Radio's result from the search before it.
    m_program.AddCommand(Command(FrameCommandIds::kFind));
    m_program.AddCommand("set dialog phrase archive");
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    m_program.AddCommand("wait frame items 1 60");
    const JsonValue kept = Dump("kept.json");

    const JsonValue dialog = Read(query);
    EXPECT_EQ(dialog["title"].String(), "Database Query Tool");
    const std::time_t now = std::time(nullptr);
    // The expected range uses the same local-time formatting: 14 days of 86400 seconds back from
    // now, up to today.
    const std::time_t before = now - 14 * 86400;
    char today[16];
    char start[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    std::strftime(start, sizeof start, "%Y-%m-%d", std::localtime(&before));
    EXPECT_EQ(dialog["controls"]["from"]["text"].String(), start);
    EXPECT_EQ(dialog["controls"]["to"]["text"].String(), today);
    // The match, field and list choices all start at their first entry.
    EXPECT_EQ(dialog["controls"]["match"]["selection"].Int(), 0);
    EXPECT_EQ(dialog["controls"]["field"]["selection"].Int(), 0);
    EXPECT_EQ(dialog["controls"]["list"]["selection"].Int(), 0);
    EXPECT_EQ(RowTitles(first), std::vector<std::string>{"Harbour news"});
    EXPECT_EQ(RowTitles(second), std::vector<std::string>{"Harbour radio"});
    EXPECT_EQ(RowTitles(kept), std::vector<std::string>{"Harbour radio"}) << "Cancel searches nothing";

    // The directory browser: a directory added by its address, a feed subscribed, Close writes the
    // list. Then the Delete key (answered Yes) and Cancel: the list stays.
    m_program.AddCommand(Command(FrameCommandIds::kBrowseDirectory));
    m_program.AddCommand("set dialog address " + m_server.Url("/two.opml"));
    m_program.AddCommand("click dialog add");
    // The directory comes once its document is fetched, the dialog at work meanwhile.
    m_program.AddCommand("wait dialog node directory \"Second Directory/News/Daily\" 60");
    m_program.AddCommand("select dialog directory \"Second Directory/News/Daily\"");
    const std::string browser = m_program.File("browser.json");
    m_program.AddCommand("dump dialog " + browser);
    Shot("directory.png");
    m_program.AddCommand("click dialog subscribe");
    // The frame fetches the feed, then asks for its list; cancelled here, the directory stays open.
    m_program.AddCommand("wait dialog title \"Add Subscription to List\" 60");
    // The two ends go to different dialogs in turn: Cancel to the list question, then OK to the
    // browser itself.
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("end dialog ok");
    m_program.AddCommand("wait dialog closed");
    // The frame's directory-saved message is awaited, so the file is read only after it has been
    // written.
    m_program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_DIRECTORY_SAVED) +
                         " 60");
    m_program.AddCommand(Command(FrameCommandIds::kBrowseDirectory));
    m_program.AddCommand("select dialog directory One");
    // The message box answer is queued before the Delete key that raises the question.
    m_program.AddCommand("answer message-box yes");
    m_program.AddCommand("key dialog directory delete");
    const std::string deleted = m_program.File("deleted.json");
    m_program.AddCommand("dump dialog " + deleted);
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    const JsonValue after = Dump("directory.json");

    const JsonValue shown = Read(browser);
    EXPECT_EQ(shown["title"].String(), "News Feeds Directory Service : Second Directory");
    EXPECT_EQ(Labels(shown["controls"]["directory"]["tree"]), "One{;};Second Directory{News{Daily;};};");
    EXPECT_TRUE(shown["controls"]["subscribe"]["enabled"].Bool());
    EXPECT_FALSE(shown["controls"]["refresh"]["enabled"].Bool());
    // Right after the delete, One is gone from the browser's tree, although the Cancel that
    // follows keeps it in the file.
    EXPECT_EQ(Labels(Read(deleted)["controls"]["directory"]["tree"]), "Second Directory{News{Daily;};};");
    const std::string saved = ReadFileText(list);
    EXPECT_NE(saved.find(m_server.Url("/one.opml")), std::string::npos) << "Cancel kept the list: " << saved;
    EXPECT_NE(saved.find(m_server.Url("/two.opml")), std::string::npos) << saved;
    bool subscribed = false;
    // Any frame message with the subscribe id and Alpha's URL counts, even though the list
    // question was then cancelled.
    for (const JsonValue& message : after["messages"].Items())
        subscribed |= message["message"].Int() == FrameMessages::WM_APP_SUBSCRIBE_URL &&
                      message["text"].String() == feed;
    EXPECT_TRUE(subscribed) << "Subscribe hands the feed to the frame";
    ASSERT_FALSE(after["prompts"].Items().empty());
    // The latest prompt is the delete question, and it names the directory.
    EXPECT_EQ(after["prompts"].Items().back()["text"].String(), "Are you sure you want to remove 'One'?");
    Close();
}

TEST_F(OpmlDialogsEndToEndTest, WithTheGermanPackToolTipsHeadingsChoicesAndTheDirectoryMenuAreGerman)
{
    m_server.ServeText(
        "/one.opml",
        "<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>First</title></head><body/></opml>",
        "text/x-opml");
    std::ofstream(m_subscription + "/directory.xml")
        << "<?xml version=\"1.0\"?><QuenlarkDirectory><directory name=\"One\" url=\""
        << m_server.Url("/one.opml") << "\"/></QuenlarkDirectory>";
    const std::string opml = m_dir.Write(
        "import.opml", "<?xml version=\"1.0\"?><opml version=\"1.1\"><head><title>T</title></head><body>"
                       "<outline type=\"rss\" text=\"Alpha\" xmlUrl=\"" +
                           m_server.Url("/Alpha.xml") + "\"/></body></opml>\n");
    // The user's messages are German; nothing else names a language.
    m_program.SetEnvironment("LC_ALL", "");
    // An empty LC_ALL does not override the other locale variables, so LC_MESSAGES alone sets the
    // language of the messages.
    m_program.SetEnvironment("LC_MESSAGES", "de_DE.UTF-8");
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    // The frame dump carries the toolbar tips and the item list's column headings.
    const JsonValue state = Dump("state.json");

    const std::string search = m_program.File("search.json");
    m_program.AddCommand(Command(FrameCommandIds::kFind));
    m_program.AddCommand("dump dialog " + search);
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");

    const std::string import = m_program.File("import.json");
    m_program.AddCommand("answer file-dialog " + opml);
    m_program.AddCommand(Command(FrameCommandIds::kImport));
    m_program.AddCommand("dump dialog " + import);
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");

    const std::string menu = m_program.File("menu.json");
    m_program.AddCommand(Command(FrameCommandIds::kBrowseDirectory));
    // Opens the context menu on the One node. Escape closes it before the dialog is cancelled.
    m_program.AddCommand("menu dialog directory One");
    m_program.AddCommand("wait menu 30");
    m_program.AddCommand("dump menu " + menu);
    m_program.AddCommand("press app escape");
    m_program.AddCommand("release app escape");
    m_program.AddCommand("wait menu closed 30");
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    Close();

    // Collects an array's strings in their order.
    const auto texts = [](const JsonValue& array) {
        std::vector<std::string> out;
        for (const JsonValue& text : array.Items())
            out.push_back(text.String());
        return out;
    };
    const std::vector<std::string> tips = texts(state["toolTips"]);
    // Each tip only has to be present, so other tips and their order do not matter.
    for (const char* tip : {"Neues Abonnement", "Jetzt aktualisieren", "Einstellungen", "Über Quenlark",
                            "Die Liste nach dem Text durchsuchen"})
        EXPECT_NE(std::find(tips.begin(), tips.end(), tip), tips.end()) << tip;
    // The column headings, the search choices and the menu items are compared in full and in
    // order.
    EXPECT_EQ(texts(state["itemColumns"]),
              (std::vector<std::string>{"Titel", "Autor", "Kategorie", "Veröffentlicht"}));
    const JsonValue choices = Read(search)["controls"];
    EXPECT_EQ(texts(choices["match"]["items"]),
              (std::vector<std::string>{"Enthält", "Beginnt mit", "Endet mit"}));
    EXPECT_EQ(texts(choices["field"]["items"]),
              (std::vector<std::string>{"Alle Felder", "Titel und Beschreibung", "Titel", "Beschreibung",
                                        "Autor", "Kategorie", "Download"}));
    EXPECT_EQ(texts(Read(import)["controls"]["feeds"]["columns"]),
              (std::vector<std::string>{"Feed-Titel", "Feed-Beschreibung", "Feed-Link", "Feed-Seite"}));
    EXPECT_EQ(
        texts(Read(menu)["items"]),
        (std::vector<std::string>{"Jetzt aktualisieren", "Verzeichnis entfernen", "Quelltext anzeigen"}));
}
