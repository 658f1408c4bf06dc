// The program itself, started on a seeded data folder with its feeds on a loopback server, driven
// through its test script hook and checked through its state dumps, screenshots and the files it
// leaves behind.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

// Builds RSS 2.0 text with the given number of items. Each item is titled with the feed title and
// its index, and the title-and-index link keeps every item's link distinct.
std::string Feed(const std::string& title, int items)
{
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title +
                      "</title><link>http://127.0.0.1:1/</link><description>d</description>";
    for (int n = 0; n < items; ++n)
        xml += "<item><title>" + title + " " + std::to_string(n) + "</title><link>http://127.0.0.1:1/" +
               title + "/" + std::to_string(n) + "</link><description>text</description></item>";
    return xml + "</channel></rss>";
}

// Radio, on user0.mdb, is saved expanded inside an expanded folder, so its feeds appear in the
// dumped tree without any clicks.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <folder name="Folder" status="expand">
      <newsfeed name="Radio" url="user0.mdb" status="expand"/>
    </folder>
    <keyword name="Watch" value="linux"/>
  </channel>
</Quenlark>
)";

// The tree of a dump as one line: label, image and kind, "+" when expanded, children in braces.
std::string Describe(const JsonValue& nodes)
{
    std::string out;
    for (const JsonValue& node : nodes.Items())
    {
        out += node["label"].String() + "/" + std::to_string(node["image"].Int()) + "/" +
               std::to_string(node["kind"].Int());
        // The "+" comes before the braces, matching the core tests' tree descriptions.
        if (node["expanded"].Bool())
            out += "+";
        if (node["children"].Size() != 0)
            out += "{" + Describe(node["children"]) + "}";
        out += ";";
    }
    return out;
}

class ProgramEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user0.mdb"});
        // Gamma's gone.xml is never served, so its fetch fails and it gets no count.
        m_server.ServeText("/alpha.xml", Feed("Alpha", 3), "application/rss+xml");
        m_server.ServeText("/beta.xml", Feed("Beta", 2), "application/rss+xml");
        // The page's solid background colour is what the screenshot check looks for in the browser
        // pane.
        m_server.ServeText(
            "/page.html",
            "<html><head><title>Quenlark test page</title></head>"
            "<body style=\"background:#2a9d4f;margin:0\"><p>Quenlark test page</p></body></html>",
            "text/html");
        AddChannel("default.mdb", m_server.Url("/alpha.xml"), "Alpha");
        AddChannel("user0.mdb", m_server.Url("/beta.xml"), "Beta");
        AddChannel("user0.mdb", m_server.Url("/gone.xml"), "Gamma");
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        // Written now, read by the program.
        DeleteConfig();
    }

    // Channel rows are added with no count, so any count in the labels comes from the program's
    // own refresh.
    void AddChannel(const char* list, const std::string& feed, const std::string& title)
    {
        ListFile file(list);
        ASSERT_TRUE(file.Run("INSERT INTO channel (feed, title) VALUES (" + Quoted(feed) + ", " +
                             Quoted(title) + ")"));
    }

    // A path inside the program's data folder under its documents folder, where it keeps the tree,
    // the queue and the preferences.
    std::string DataFile(const std::string& name) const
    {
        return m_program.DocumentsFolder() + "/Quenlark/" + name;
    }

    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(ProgramEndToEndTest, StartsRefreshesShowsTheTreeWithCountsAndClosesWithNothingLeftRunning)
{
    // Commands are added after start and run in order by the program's script hook.
    // WaitForCommands counts how many have finished, five here.
    ASSERT_TRUE(m_program.Start());
    const std::string dump = m_program.File("dump.json");
    const std::string shot = m_program.File("shot.png");
    const std::string page = m_program.File("page.png");
    const std::string report = m_program.File("report.json");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + dump);
    m_program.AddCommand("shot frame " + shot);
    m_program.AddCommand("set frame browser " + m_server.Url("/page.html"));
    m_program.AddCommand("wait frame browser page \"Quenlark test page\" 60");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(5, std::chrono::seconds(180), &failure)) << failure;

    const JsonValue state = ReadJson(dump);
    const int width = static_cast<int>(state["window"]["width"].Int());
    const int height = static_cast<int>(state["window"]["height"].Int());
    // The web view paints a loaded page a little later: shots are taken until the browser pane
    // shows the page's colour.
    const wxRect pane(width * 3 / 10, height * 6 / 10, width / 2, height / 5);
    // The page counts as shown when more than 9 in 10 of the rectangle's pixels are near the page
    // colour. For a 1000 by 800 window the rectangle starts at (300, 480) and is 500 by 160, so
    // more than 72000 of its 80000 pixels must match.
    const auto pageShown = [&pane](const wxImage& image) {
        return CountPixels(image, pane, [](unsigned char r, unsigned char g, unsigned char b) {
                   return NearColour(r, g, b, 0x2a, 0x9d, 0x4f);
               }) > pane.width * pane.height * 9 / 10;
    };
    // ShotUntil keeps taking screenshots into the page file until the test passes or the time runs
    // out.
    EXPECT_TRUE(ShotUntil(m_program, page, pageShown, std::chrono::seconds(60)));
    m_program.AddCommand("close frame " + report);
    // This waits for every command added so far, the close included, before waiting on the
    // process.
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0) << "a clean exit (under the sanitizers: no leak, no error)";

    EXPECT_EQ(state["title"].String(), "Quenlark");
    // The counts come from the served feeds, 3 for Alpha and 2 for Beta. Gamma has none because
    // its feed is not served.
    EXPECT_EQ(Describe(state["tree"]),
              "Yellow Page/20/5{/20/-1;};Quenlark/0/0+{News/5/3+{Alpha (3)/3/4;};Folder/3/1+{Radio/5/3+{Beta "
              "(2)/3/4;Gamma/3/4;};};Watch/17/2;};");
    EXPECT_EQ(state["status"][0].String(), "Ready");
    EXPECT_EQ(state["stateImage"].Int(), 1);
    EXPECT_TRUE(state["refresh"]["idle"].Bool());
    // Both lists are in the refresh list, News's default.mdb and then Radio's user0.mdb.
    ASSERT_EQ(state["refresh"]["lists"].Size(), 2u);
    EXPECT_EQ(state["refresh"]["lists"][1].String(), "user0.mdb");
    EXPECT_EQ(state["listSelector"][0].String(), "News");
    EXPECT_EQ(state["listSelector"][1].String(), "Radio");
    EXPECT_EQ(state["timers"]["1"].Int(), 300000);
    EXPECT_EQ(state["timers"]["3"].Int(), 600000);
    bool refreshNow = false;
    bool newSubscription = false;
    // The two commands are looked up by id in the dump. If either id is missing, its flag stays
    // false and the check fails.
    for (const JsonValue& command : state["commands"].Items())
    {
        if (command["id"].Int() == 32776)
            refreshNow = command["enabled"].Bool();
        if (command["id"].Int() == 32770)
            newSubscription = command["enabled"].Bool();
    }
    EXPECT_TRUE(refreshNow);
    EXPECT_TRUE(newSubscription);

    // The screenshot is the window; its tree pane holds text, and the browser pane shows the page.
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(picture.GetWidth(), width);
    EXPECT_EQ(picture.GetHeight(), height);
    // Dark pixels in the top-left of the tree pane show that the tree was drawn with text.
    EXPECT_GT(CountPixels(picture, wxRect(4, 70, width / 4 - 12, 120), IsDark), 50);

    // Closing stopped every thread, then wrote the tree file, the queue and the preferences.
    const JsonValue closed = ReadJson(report);
    EXPECT_TRUE(closed["allEnded"].Bool());
    EXPECT_TRUE(closed["treeFileWritten"].Bool());
    // The tree file names the lists but not their feeds, which live in the list databases, so no
    // feed URL appears in it.
    const std::string tree = ReadFileText(DataFile("subscription/config.xml"));
    EXPECT_NE(tree.find("name=\"Radio\""), std::string::npos);
    EXPECT_EQ(tree.find("alpha.xml"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(DataFile("download.xml")));
    // The preferences written at close hold the window width that the dump reported.
    EXPECT_NE(ReadFileText(DataFile("config.xml")).find("width=\"" + std::to_string(width) + "\""),
              std::string::npos);
}

TEST_F(ProgramEndToEndTest, ASecondStartHandsOverARestoreOrAFileAndEnds)
{
    // The folder name has non-ASCII bytes and double quotes, so every path handed over must reach
    // the program byte for byte.
    const std::string folder = m_program.File("K\xC3\xB6ln \"files\"");
    std::filesystem::create_directories(folder);
    // Upper-case extensions check that the file type is chosen regardless of case.
    const std::string early = folder + "/Early.Torrent";
    const std::string outline = folder + "/Subscriptions.OPML";
    std::ofstream(early) << "d8:announce0:e";
    std::ofstream(outline) << "<opml/>";

    // The torrent is given on the command line of the first start.
    ASSERT_TRUE(m_program.Start({early}));
    m_program.AddCommand("wait frame idle 120");
    // The torrent handed over at the start opened the BitTorrent window; OK closes it.
    m_program.AddCommand("wait downloads torrent 60");
    m_program.AddCommand("click downloads ok");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(3, std::chrono::seconds(180), &failure)) << failure;

    // Each later start hands its argument to the running program and ends with 0: no file, the
    // outline, then a text file that leads to no file message.
    EXPECT_EQ(m_program.RunOnce({}), 0);
    EXPECT_EQ(m_program.RunOnce({outline}), 0);
    EXPECT_EQ(m_program.RunOnce({folder + "/notes.txt"}), 0);
    const std::string dump = m_program.File("dump.json");
    // The script waits until the outline's message has arrived before it cancels the dialog it
    // opens.
    m_program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_OPEN_OPML_FILE) +
                         " 60");
    // The handed-over outline opens the import dialog.
    m_program.AddCommand("end dialog cancel 30");
    // The About box comes from the program's dialog resources and closes with OK.
    m_program.AddCommand("command frame 57664");
    m_program.AddCommand("end dialog ok 30");
    m_program.AddCommand("dump frame " + dump);
    m_program.AddCommand("close frame");
    // Nine commands in all: the three from before and the six added since.
    ASSERT_TRUE(m_program.WaitForCommands(9, std::chrono::seconds(120), &failure)) << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue state = ReadJson(dump);
    std::vector<std::pair<long, std::string>> files;
    // The file messages are collected in arrival order, and each must have been sent only once the
    // window was shown.
    for (const JsonValue& message : state["messages"].Items())
    {
        const long number = message["message"].Int();
        if (number == FrameMessages::WM_APP_OPEN_RSS_FILE || number == FrameMessages::WM_APP_OPEN_OPML_FILE ||
            number == FrameMessages::WM_APP_OPEN_TORRENT_FILE)
        {
            files.emplace_back(number, message["text"].String());
            EXPECT_TRUE(message["windowShown"].Bool()) << "a file is sent only once the window is shown";
        }
    }
    // Only the start file and the outline appear, in that order; the text file was handed over but
    // opened nothing.
    const std::vector<std::pair<long, std::string>> expected = {
        {FrameMessages::WM_APP_OPEN_TORRENT_FILE, early},
        {FrameMessages::WM_APP_OPEN_OPML_FILE, outline},
    };
    EXPECT_EQ(files, expected);
}

// The file types as a start leaves them: the user's own default application for a type stays
// first, the types without a choice go to the program, and its entry names an installed icon.
TEST_F(ProgramEndToEndTest, AStartRegistersItsFileTypesButKeepsTheUsersOwnDefaults)
{
    const std::string mimeApps = m_program.File("config/mimeapps.list");
    std::filesystem::create_directories(m_program.File("config"));
    // The user already chose another application for the torrent type before the program's first
    // start.
    std::ofstream(mimeApps) << "[Default Applications]\n"
                               "application/x-bittorrent=torrentclient.desktop;\n";
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(2, std::chrono::seconds(180), &failure)) << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    // The user's line stays first and unchanged. Only the two types without a default are added
    // for the program.
    EXPECT_EQ(ReadFileText(mimeApps), "[Default Applications]\n"
                                      "application/x-bittorrent=torrentclient.desktop;\n"
                                      "application/rss+xml=quenlark.desktop;\n"
                                      "text/x-opml+xml=quenlark.desktop;\n");
    const std::string entry = ReadFileText(m_program.File("data/applications/quenlark.desktop"));
    // The desktop entry still lists all three types, the torrent type included.
    EXPECT_NE(entry.find("\nMimeType=application/rss+xml;text/x-opml+xml;application/x-bittorrent;\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nIcon=quenlark\n"), std::string::npos) << entry;
    wxImage icon;
    // The entry's icon name points at an icon installed in the 16-pixel theme folder.
    ASSERT_TRUE(
        icon.LoadFile(m_program.File("data/icons/hicolor/16x16/apps/quenlark.png"), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(icon.GetWidth(), 16);
}

// A save that fails is told once, naming the file and why, and the program goes on: a folder stands
// where the queue's temporary file goes, so every save of the queue fails whoever runs the test.
TEST_F(ProgramEndToEndTest, AQueueThatCannotBeSavedIsToldOnceAndTheProgramGoesOn)
{
    // A directory stands where the queue's temporary file would be written, so writing the queue
    // fails whoever owns the files.
    std::filesystem::create_directories(DataFile("download.tmp"));
    ASSERT_TRUE(m_program.Start());
    const std::string told = m_program.File("told.json");
    const std::string later = m_program.File("later.json");
    m_program.AddCommand("wait frame idle 120");
    // Every refresh after the first saves the queue.
    m_program.AddCommand("command frame 32776");
    // The script waits for the one message box about the failed save before going on.
    m_program.AddCommand("wait message-box 1 60");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + told);
    m_program.AddCommand("command frame 32776");
    m_program.AddCommand("wait frame idle 120");
    // Selecting Alpha and waiting for its 3 items shows the program still works after the failure.
    m_program.AddCommand("select frame tree \"Quenlark/News/Alpha (3)\"");
    m_program.AddCommand("wait frame items 3 60");
    m_program.AddCommand("dump frame " + later);
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(240), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    // The dump taken after the first refresh holds exactly one prompt.
    const JsonValue prompts = ReadJson(told)["prompts"];
    ASSERT_EQ(prompts.Size(), 1u);
    const std::string text = prompts[0]["text"].String();
    EXPECT_EQ(text.find("The file " + DataFile("download.xml") + " could not be saved."), 0u) << text;
    EXPECT_NE(text.find("download.tmp"), std::string::npos)
        << "the reason names what stood in the way: " << text;
    EXPECT_EQ(prompts[0]["style"].Int() & 0xF0, 0x10) << "an error";
    // The second refresh saved the queue and failed again, yet no second prompt was added.
    EXPECT_EQ(ReadJson(later)["prompts"].Size(), 1u) << "told once, not at every save";
    // The tree was written at close all the same.
    EXPECT_NE(ReadFileText(DataFile("subscription/config.xml")).find("name=\"Radio\""), std::string::npos);
}

// A damaged tree file and a damaged queue file: the program starts, names each file and its copy,
// reaches every list database, keeps the queue entry it could read, and closing writes neither an
// empty tree nor an empty queue.
TEST_F(ProgramEndToEndTest, DamagedTreeAndQueueFilesAreToldAndSetAsideAndNothingIsOutOfReach)
{
    const std::string treePath = DataFile("subscription/config.xml");
    const std::string queuePath = DataFile("download.xml");
    // The tree is cut after its first list and has a bad byte sequence in that list's label. The
    // queue has one whole entry and then a cut one.
    const std::string tree = "<Quenlark><channel name=\"Quenlark\" type=\"newsfeed\">"
                             "<newsfeed name=\"Ne\xC3\x28ws\" url=\"default.mdb\"/>";
    const std::string queue =
        "<download>\n<item label=\"Kept\" ds=\"default.mdb\" feed=\"http://127.0.0.1:1/f\" "
        "item=\"http://127.0.0.1:1/i\" link=\"http://127.0.0.1:1/a.mp3\" type=\"0\" "
        "file=\"1\" status=\"4\"/>\n<item label=\"Cut";
    std::ofstream(treePath, std::ios::binary | std::ios::trunc) << tree;
    std::ofstream(queuePath, std::ios::binary | std::ios::trunc) << queue;

    ASSERT_TRUE(m_program.Start());
    const std::string dump = m_program.File("dump.json");
    // One message box is expected for each damaged file.
    m_program.AddCommand("wait message-box 2 60");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + dump);
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    const JsonValue state = ReadJson(dump);
    ASSERT_EQ(state["prompts"].Size(), 2u);
    std::string told;
    for (const JsonValue& prompt : state["prompts"].Items())
        told += prompt["text"].String() + "\n";
    for (const std::string& path : {treePath, queuePath})
    {
        EXPECT_NE(told.find("The file " + path + " could not be read whole."), std::string::npos) << told;
        EXPECT_NE(told.find("It was kept as " + path + ".bad."), std::string::npos) << told;
    }
    // The queue message counts the entries it could read, the one whole entry here.
    EXPECT_NE(told.find("1 entries could be read"), std::string::npos) << told;
    const std::string shown = Describe(state["tree"]);
    EXPECT_NE(shown.find("Quenlark/0/0+{"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Alpha (3)/3/4"), std::string::npos) << "default.mdb is reached: " << shown;
    // user0.mdb is named nowhere in the damaged tree, yet it is reached, shown under a label taken
    // from its file name.
    EXPECT_NE(shown.find("user0/5/3"), std::string::npos) << "user0.mdb is reached: " << shown;

    // Each copy keeps the exact damaged bytes. The files written at close name both lists and keep
    // the queue entry that was read.
    EXPECT_EQ(ReadFileText(treePath + ".bad"), tree);
    EXPECT_EQ(ReadFileText(queuePath + ".bad"), queue);
    const std::string written = ReadFileText(treePath);
    EXPECT_NE(written.find("url=\"default.mdb\""), std::string::npos) << written;
    EXPECT_NE(written.find("url=\"user0.mdb\""), std::string::npos) << written;
    EXPECT_NE(ReadFileText(queuePath).find("label=\"Kept\""), std::string::npos);
}
