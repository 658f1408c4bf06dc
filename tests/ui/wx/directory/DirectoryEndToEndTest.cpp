// The directory collection in the real program: a seeded directory list whose OPML documents the
// test's loopback server serves shows in the tree, and opening a directory fills its outlines.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/DirectoryFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

// The tree file the program starts from: one expanded channel holding one newsfeed whose url is
// default.mdb, which the expected strings below describe as
// "Quenlark[0]+{News[3:default.mdb]{;};};".
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb"/>
  </channel>
</Quenlark>
)";

// The tree of a dump as DescribeTree writes a tree port.
std::string Describe(const JsonValue& nodes)
{
    // Each node gives its label, then "[kind:text]", or "[kind]" when the text is empty, for a
    // kind of zero or more, then "+" when expanded, its children in braces and ";" to close it.
    std::string out;
    for (const JsonValue& node : nodes.Items())
    {
        out += node["label"].String();
        // A negative kind writes no bracket, so a child with an empty label and such a kind comes
        // out as a bare ";", which is the "{;}" under every unopened node in the expected strings.
        if (node["kind"].Int() >= 0)
        {
            out += "[" + std::to_string(node["kind"].Int());
            if (!node["text"].String().empty())
                out += ":" + node["text"].String();
            out += "]";
        }
        if (node["expanded"].Bool())
            out += "+";
        // Children are described recursively, so the nesting of braces follows the tree; an empty
        // children array adds no braces at all.
        if (node["children"].Size() != 0)
            out += "{" + Describe(node["children"]) + "}";
        out += ";";
    }
    return out;
}

// Each test starts the real program on the fixture's folder, while m_server serves the directory
// documents over loopback and counts which paths were fetched.
class DirectoryEndToEndTest : public ListDatabaseTest
{
protected:
    // Everything the program reads at start-up is written here, before any test calls
    // m_program.Start; the base SetUp comes first because it provides GetConfig, m_subscription
    // and m_dir.
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_server.ServeText("/news.opml", DirectoryOpml("News Directory"), "text/x-opml");
        // The Radio document carries an extra "Weekly" outline, which is why its filled branch is
        // reached at "Yellow Page/Radio/News/Weekly" and described by DirectoryBranch("Weekly").
        m_server.ServeText("/radio.opml", DirectoryOpml("Radio Directory", "Weekly"), "text/x-opml");
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        // The {true} marks the first entry, News Directory, as saved open, so opening the
        // collection fills it while Radio keeps its placeholder.
        std::ofstream(m_subscription + "/directory.xml") << DirectoryList(
            {{"News Directory", m_server.Url("/news.opml")}, {"Radio", m_server.Url("/radio.opml")}}, {true});
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    // Queues a frame dump and waits for every command queued so far, counted by GetCommandCount,
    // so the dump shows the state after all earlier commands; failures are reported without
    // stopping the test and the parsed value is returned either way.
    JsonValue Dump(const std::string& name)
    {
        const std::string path = m_program.File(name);
        m_program.AddCommand("dump frame " + path);
        std::string failure;
        EXPECT_TRUE(
            m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
            << failure;
        std::string error;
        const JsonValue value = JsonValue::Parse(ReadFileText(path), &error);
        EXPECT_TRUE(error.empty()) << error;
        return value;
    }

    // The expected description of a directory not yet opened: kind 6 with its document URL as
    // text, not expanded, one empty placeholder child; Closed("Radio", "/radio.opml") gives
    // "Radio[6:<url>]{;};".
    std::string Closed(const char* name, const char* path) const
    {
        return std::string(name) + "[6:" + m_server.Url(path) + "]{;};";
    }

    HttpTestServer m_server;
    // Members are built after the base fixture, so m_dir already exists when the program is given
    // its path.
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(DirectoryEndToEndTest, TheSeededCollectionShowsAndOpeningADirectoryFillsItsOutlines)
{
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    const JsonValue started = Dump("started.json");
    const std::string quenlark = "Quenlark[0]+{News[3:default.mdb]{;};};";
    EXPECT_EQ(Describe(started["tree"]), "Yellow Page[5]{;};" + quenlark);
    // Nothing is fetched at start-up even though News Directory was saved open.
    EXPECT_EQ(m_server.Hits().size(), 0u) << "nothing is fetched before the collection is opened";

    // Opening the collection, as the tree view does on its first expansion: the directory saved
    // open comes filled, the other one waits for its own opening.
    m_program.AddCommand("send frame " + std::to_string(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION) +
                         " 0");
    const JsonValue opened = Dump("opened.json");
    const std::string news =
        "News Directory[6:" + m_server.Url("/news.opml") + "]+{" + DirectoryBranch() + "};";
    EXPECT_EQ(Describe(opened["tree"]),
              "Yellow Page[5]+{" + news + Closed("Radio", "/radio.opml") + "};" + quenlark);

    // The refresh is addressed to the tree with Radio's path as its quoted argument; the wait
    // below holds until the fetched document's outline appears.
    m_program.AddCommand("send frame tree " + std::to_string(FrameMessages::WM_APP_REFRESH_DIRECTORY) +
                         " 0 \"Yellow Page/Radio\"");
    // The branch fills once its document is fetched, the window at work meanwhile.
    m_program.AddCommand("wait frame tree \"Yellow Page/Radio/News/Weekly\" 60");
    m_program.AddCommand("select frame tree \"Yellow Page/Radio/News/Weekly\"");
    const JsonValue filled = Dump("filled.json");
    const std::string radio =
        "Radio[6:" + m_server.Url("/radio.opml") + "]+{" + DirectoryBranch("Weekly") + "};";
    EXPECT_EQ(Describe(filled["tree"]), "Yellow Page[5]+{" + news + radio + "};" + quenlark);
    EXPECT_TRUE(filled["prompts"].Items().empty()) << "nothing went wrong";
    // Each document is fetched once: refreshing Radio does not fetch News Directory again.
    EXPECT_EQ(m_server.HitCount("/news.opml"), 1u);
    EXPECT_EQ(m_server.HitCount("/radio.opml"), 1u);

    const std::string shot = m_program.File("directory.png");
    m_program.AddCommand("shot frame " + shot);
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
    wxImage picture;
    EXPECT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    // For a look at the window: QUENLARK_KEEP_SHOT names where the screenshot is copied.
    if (const char* keep = std::getenv("QUENLARK_KEEP_SHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

// A first start's collection lists no directory: opened, it keeps one item that says how to fill it,
// and that item opens the directory browser.
TEST_F(DirectoryEndToEndTest, AnEmptyCollectionSaysHowToFillItAndItsItemOpensTheBrowser)
{
    // Overwrites the two-entry list SetUp wrote, before the program starts, so the collection
    // lists no directory at all.
    std::ofstream(m_subscription + "/directory.xml") << DirectoryList({});
    ASSERT_TRUE(m_program.Start());
    const std::string hint = "Empty: double-click here or choose Feeds > Browse";
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("expand frame tree \"Yellow Page\"");
    const JsonValue opened = Dump("opened.json");
    // The hint, kind 9 with no children, is the collection's only child.
    EXPECT_EQ(Describe(opened["tree"]),
              "Yellow Page[5]+{" + hint + "[9];};Quenlark[0]+{News[3:default.mdb]{;};};");

    m_program.AddCommand("select frame tree \"Yellow Page/" + hint + "\"");
    // The double-click message is posted after the hint is selected, so it acts on that item; the
    // browser dialog is then recognised by its title and cancelled.
    m_program.AddCommand("post frame " + std::to_string(FrameMessages::WM_APP_TREE_DBLCLK));
    m_program.AddCommand("wait dialog title \"News Feeds Directory Service\" 60");
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("wait dialog closed");
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
}
