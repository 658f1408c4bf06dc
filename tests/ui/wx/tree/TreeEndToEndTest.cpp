// The subscription tree in the real program: a seeded tree shows with its counts and site icons, a
// channel dragged with the mouse moves between two list databases, and the tree comes back the
// same after a restart.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/IconFiles.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/ResponseGate.h"
#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quenlark::test;

namespace
{

const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Quenlark" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <folder name="Podcasts" status="expand">
      <newsfeed name="Radio" url="user0.mdb" status="expand"/>
      <newsfeed name="Archive" url="user1.mdb"/>
    </folder>
    <keyword name="Linux" value="linux"/>
  </channel>
  <channel name="Elsewhere" type="newsfeed"/>
</Quenlark>
)";

// The tree of a dump as one line: label, kind, "+" when expanded, children in braces; with the
// images when asked.
std::string Describe(const JsonValue& nodes, bool images)
{
    std::string out;
    for (const JsonValue& node : nodes.Items())
    {
        out += node["label"].String() + "/" + std::to_string(node["kind"].Int());
        if (images)
            out += "/" + std::to_string(node["image"].Int());
        if (node["expanded"].Bool())
            out += "+";
        if (node["children"].Size() != 0)
            out += "{" + Describe(node["children"], images) + "}";
        out += ";";
    }
    return out;
}

class TreeEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user0.mdb", "user1.mdb"});
        m_server.ServeText("/alpha.xml", RssFeedText("Alpha", 3), "application/rss+xml");
        m_server.ServeText("/beta.xml", RssFeedText("Beta", 2), "application/rss+xml");
        // Every channel of this host finds its favicon.
        m_server.ServeText("/favicon.ico", IconFileBytes(0xD0, 0x30, 0x30), "image/x-icon");
        ASSERT_TRUE(AddChannelRow("default.mdb", m_server.Url("/alpha.xml"), "Alpha"));
        ASSERT_TRUE(AddChannelRow("user0.mdb", m_server.Url("/beta.xml"), "Beta"));
        // Alpha's icon is there from an earlier run.
        std::ofstream(std::string(GetConfig()->GetIconsFolder().GetPath().GetString()) + "/alpha.ico",
                      std::ios::binary)
            << IconFileBytes(0x30, 0x30, 0xD0);
        ListFile news;
        ASSERT_TRUE(news.Run("INSERT INTO icon (feed, link, localfile) VALUES (" +
                             Quoted(m_server.Url("/alpha.xml")) + ", '', 'alpha.ico')"));
        news.Close();
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    int Rows(const char* list, const char* table, const std::string& feed)
    {
        ListFile file(list);
        return file.Count(std::string("SELECT feed FROM ") + table + " WHERE feed = " + Quoted(feed));
    }

    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(TreeEndToEndTest, ASeededTreeShowsAChannelDraggedWithTheMouseMovesAndARestartShowsTheSameTree)
{
    const std::string before = m_program.File("before.json");
    const std::string after = m_program.File("after.json");
    const std::string shot = m_program.File("tree.png");
    const std::string moved = m_program.File("tree-moved.png");
    const std::string menu = m_program.File("tree-menu.png");
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + before);
    m_program.AddCommand("shot frame " + shot);
    // A right click opens the list's menu; its second entry is Mark All Read.
    m_program.AddCommand("move frame tree Quenlark/Podcasts/Radio");
    m_program.AddCommand("press app right");
    m_program.AddCommand("release app right");
    m_program.AddCommand("shot frame " + menu);
    for (const char* key : {"down", "down", "return"})
    {
        m_program.AddCommand(std::string("press app ") + key);
        m_program.AddCommand(std::string("release app ") + key);
    }
    m_program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_MARK_ALL_READ) + " 60");
    // Pressed on Alpha, moved a little (the control starts a drag after a few moves), released on Radio.
    m_program.AddCommand("move frame tree Quenlark/News/Alpha");
    m_program.AddCommand("press app left");
    for (const char* step : {"4 2", "8 4", "12 6", "16 8"})
        m_program.AddCommand(std::string("move frame tree Quenlark/News/Alpha ") + step);
    m_program.AddCommand("move frame tree Quenlark/Podcasts/Radio");
    m_program.AddCommand("move frame tree Quenlark/Podcasts/Radio 2 0");
    m_program.AddCommand("release app left");
    m_program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_MOVE_CHANNEL) + " 60");
    m_program.AddCommand("wait frame tree Quenlark/Podcasts/Radio/Alpha 60");
    m_program.AddCommand("dump frame " + after);
    m_program.AddCommand("shot frame " + moved);
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(240), &failure))
        << failure;
    ASSERT_EQ(m_program.Wait(), 0);

    // Counts and icons: Alpha's icon was known when its list was filled; the others use the feed image.
    const JsonValue seeded = ReadJson(before);
    EXPECT_EQ(Describe(seeded["tree"], true), "Yellow Page/5/20{/-1/20;};Quenlark/0/0+{News/3/5+{Alpha "
                                              "(3)/4/21;};Podcasts/1/3+{Radio/3/5+{Beta (2)/4/3;};"
                                              "Archive/3/5{/-1/5;};};Linux/2/17;};Elsewhere/0/0;");

    // Radio's items were marked read from its menu. Both databases agree: the channel and its items
    // left News (which closes, empty) and are in Radio.
    EXPECT_EQ(Describe(ReadJson(after)["tree"], false),
              "Yellow Page/5{/-1;};Quenlark/0+{News/3;Podcasts/1+{Radio/3+{Beta/4;Alpha "
              "(3)/4;};Archive/3{/-1;};};Linux/2;};"
              "Elsewhere/0;");
    const std::string alpha = m_server.Url("/alpha.xml");
    EXPECT_EQ(Rows("default.mdb", "channel", alpha), 0);
    EXPECT_EQ(Rows("default.mdb", "item", alpha), 0);
    EXPECT_EQ(Rows("user0.mdb", "channel", alpha), 1);
    EXPECT_EQ(Rows("user0.mdb", "item", alpha), 3);

    // The screenshot's tree pane shows the icon's colour.
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
    const wxRect treePane(0, 0, picture.GetWidth() / 4, picture.GetHeight());
    EXPECT_GT(CountPixels(picture, treePane,
                          [](unsigned char r, unsigned char g, unsigned char b) {
                              return NearColour(r, g, b, 0x30, 0x30, 0xD0);
                          }),
              100);

    // Started again: the same tree, now with both site icons. Each open list is read afresh (its
    // feeds in title order); the closed one shows its expand button.
    m_program.ResetScript();
    const std::string again = m_program.File("again.json");
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("dump frame " + again);
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(3, std::chrono::seconds(180), &failure)) << failure;
    ASSERT_EQ(m_program.Wait(), 0);
    const JsonValue restarted = ReadJson(again);
    EXPECT_EQ(Describe(restarted["tree"], false),
              "Yellow Page/5{/-1;};Quenlark/0+{News/3{/-1;};Podcasts/1+{Radio/3+{Alpha "
              "(3)/4;Beta/4;};Archive/3{/-1;};};Linux/2;};"
              "Elsewhere/0;");
    const JsonValue radio = restarted["tree"][1]["children"][1]["children"][0];
    EXPECT_EQ(radio["children"][0]["image"].Int(), 21);
    EXPECT_EQ(radio["children"][1]["image"].Int(), 21) << "the favicon fetched by the first run";
}

TEST_F(TreeEndToEndTest, AFeedBehindALogInIsRefreshedInTheBackgroundWithTheStoredCredentials)
{
    // The log-in the prompt stored when the user subscribed; the start-up pass is the timer's road.
    const std::string authorization = "Basic YWxpY2U6c2VjcmV0"; // alice:secret
    m_server.Get("/alpha.xml", RequiringAuthorization(authorization, RssFeedText("Alpha", 3)));
    GetConfig()->GetCredentials().SetSiteCredential(m_server.Url("/alpha.xml").c_str(), "alice", "secret");
    DeleteConfig();

    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame tree \"Quenlark/News/Alpha (3)\" 120");
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(2, std::chrono::seconds(180), &failure)) << failure;
    ASSERT_EQ(m_program.Wait(), 0);
    const std::vector<HttpHit> hits = m_server.HitsFor("/alpha.xml");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().Header("Authorization"), authorization) << "a challenge is answered, not the end";
    EXPECT_EQ(Rows("default.mdb", "item", m_server.Url("/alpha.xml")), 3);
}

TEST_F(TreeEndToEndTest, AFeedDroppedOnAnotherListWhileItsServerWaitsLeavesTheWindowAtWork)
{
    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(1, std::chrono::seconds(180), &failure)) << failure;
    // From now on the feed's server holds its answer until the test opens the gate.
    ResponseGate gate;
    m_server.Get("/alpha.xml", gate.Holding(RssFeedText("Alpha", 3), "application/rss+xml"));
    const std::string waiting = m_program.File("waiting.json");
    const std::string after = m_program.File("after.json");
    m_program.AddCommand("move frame tree Quenlark/News/Alpha");
    m_program.AddCommand("press app left");
    for (const char* step : {"4 2", "8 4", "12 6", "16 8"})
        m_program.AddCommand(std::string("move frame tree Quenlark/News/Alpha ") + step);
    m_program.AddCommand("move frame tree Quenlark/Podcasts/Radio");
    m_program.AddCommand("move frame tree Quenlark/Podcasts/Radio 2 0");
    m_program.AddCommand("release app left");
    m_program.AddCommand("wait frame message " + std::to_string(FrameMessages::WM_APP_MOVE_CHANNEL) + " 60");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // The answer is held: the hook's commands still run, and the window says what it waits for.
    m_program.AddCommand("dump frame " + waiting);
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(60), &failure))
        << failure;
    gate.Open();
    m_program.AddCommand("wait frame tree Quenlark/Podcasts/Radio/Alpha 60");
    m_program.AddCommand("dump frame " + after);
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    ASSERT_EQ(m_program.Wait(), 0);

    const JsonValue held = ReadJson(waiting);
    EXPECT_EQ(held["status"][0].String(), "Subscribing to " + m_server.Url("/alpha.xml") + " ...");
    EXPECT_EQ(Describe(held["tree"], false),
              "Yellow Page/5{/-1;};Quenlark/0+{News/3+{Alpha (3)/4;};Podcasts/1+{"
              "Radio/3+{Beta (2)/4;};Archive/3{/-1;};};Linux/2;};Elsewhere/0;")
        << "nothing moves before the list holds the channel";
    EXPECT_EQ(Describe(ReadJson(after)["tree"], false),
              "Yellow Page/5{/-1;};Quenlark/0+{News/3;Podcasts/1+{Radio/3+{Beta (2)/4;Alpha "
              "(3)/4;};Archive/3{/-1;};};Linux/2;};Elsewhere/0;");
    EXPECT_EQ(Rows("default.mdb", "channel", m_server.Url("/alpha.xml")), 0);
    EXPECT_EQ(Rows("user0.mdb", "item", m_server.Url("/alpha.xml")), 3);
}
