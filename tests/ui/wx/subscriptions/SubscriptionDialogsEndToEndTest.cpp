// The subscription dialogs in the running program: each opens from its command, takes input, refuses
// what its checks refuse, and closes with OK (the tree, the list databases and the browser pane
// follow) and with Cancel (nothing changes). Screenshots of each dialog are kept in the test folder.

#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

std::vector<std::string> PromptTexts(const JsonValue& state)
{
    std::vector<std::string> texts;
    for (const JsonValue& prompt : state["prompts"].Items())
        texts.push_back(prompt["text"].String());
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class SubscriptionDialogsEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb", "user0.mdb"});
        for (const char* name : {"alpha", "beta", "gamma"})
            m_server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        m_server.ServeText("/page.html",
                           "<html><head><title>Opened</title></head><body>Opened page</body></html>",
                           "text/html");
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        DeleteConfig();
    }

    void Run(const std::string& line) { m_program.AddCommand(line); }
    void RunAll(std::chrono::seconds limit = std::chrono::seconds(180))
    {
        std::string failure;
        ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), limit, &failure)) << failure;
    }
    std::string Shot(const std::string& name) const { return m_program.File(name + ".png"); }
    std::string Argument(const std::string& text) const { return "\"" + text + "\""; }

    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(SubscriptionDialogsEndToEndTest, EveryDialogOpensTakesInputAndClosesWithOkAndWithCancel)
{
    const std::string command = "command frame ";
    const std::string subscription = m_program.File("subscription.json");
    const std::string properties = m_program.File("properties.json");
    const std::string propertiesAgain = m_program.File("properties-again.json");
    const std::string chooser = m_program.File("chooser.json");
    const std::string state = m_program.File("state.json");
    const std::string browsed = m_program.File("browsed.json");
    const std::string localFeed = m_program.File("local.rss");
    std::ofstream(localFeed) << RssFeedText("local", 1);
    ASSERT_TRUE(m_program.Start());
    Run("wait frame idle 120");

    // New Subscription: a blank address is refused; then one into Sport with Auto-Archive.
    Run(command + std::to_string(FrameCommandIds::kNewSubscription));
    Run("set dialog url \"   \"");
    Run("click dialog ok");
    Run("set dialog url " + m_server.Url("/beta.xml"));
    Run("set dialog title Beta");
    Run("set dialog list Sport");
    Run("set dialog archive 1");
    Run("dump dialog " + subscription);
    Run("shot dialog " + Shot("new-subscription"));
    Run("click dialog ok");
    Run("wait frame tree Main/Sport/Beta 60");
    Run(command + std::to_string(FrameCommandIds::kNewSubscription));
    Run("set dialog url " + m_server.Url("/gamma.xml"));
    Run("click dialog cancel");

    // Channel properties of Beta: renamed, checked every 90 minutes; opened again it shows 90
    // minutes; a non-number is refused, then Cancel.
    Run("command frame tree Main/Sport/Beta " + std::to_string(FrameCommandIds::kTreeProperties));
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

    // Add Subscription on the News list: the channel dialog for a new feed, OK.
    Run("command frame tree Main/News " + std::to_string(FrameCommandIds::kTreeAddSubscription));
    Run("set dialog url " + m_server.Url("/alpha.xml"));
    Run("click dialog ok");
    Run("wait frame tree Main/News/alpha 60");

    // News Watch: OK without a title is refused; then made; its properties cancelled.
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

    // Open URL: OK navigates, Cancel does not.
    Run(command + std::to_string(FrameCommandIds::kOpenUrl));
    Run("set dialog url " + m_server.Url("/page.html"));
    Run("shot dialog " + Shot("open-url"));
    Run("click dialog ok");
    Run("wait frame browser page \"Opened page\" 60");
    Run("dump frame " + browsed);
    Run(command + std::to_string(FrameCommandIds::kOpenUrl));
    Run("set dialog url http://127.0.0.1:1/never.html");
    Run("click dialog cancel");

    // The list chooser: an address from the browser goes into Sport; a local feed file's import is
    // cancelled.
    Run("post frame " + std::to_string(FrameMessages::WM_APP_SUBSCRIBE_URL) + " " +
        m_server.Url("/gamma.xml"));
    Run("set dialog list Sport");
    Run("shot dialog " + Shot("list-chooser"));
    Run("click dialog ok");
    Run("wait frame tree Main/Sport/gamma 60");
    // Delete with the focus in the item list removes the selected row, not the tree's node.
    Run("click frame items 0");
    Run("focus frame items");
    Run(command + std::to_string(FrameCommandIds::kDelete));
    Run("wait frame items 1 30");
    Run("post frame " + std::to_string(FrameMessages::WM_APP_OPEN_RSS_FILE) + " " + Argument(localFeed));
    Run("dump dialog " + chooser);
    Run("click dialog cancel");
    Run("dump frame " + state);
    Run("close frame");
    RunAll();
    EXPECT_EQ(0, m_program.Wait());

    const JsonValue typed = ReadJson(subscription);
    EXPECT_EQ("News Feed Web Service", typed["title"].String());
    EXPECT_EQ(m_server.Url("/beta.xml"), typed["controls"]["url"]["text"].String());
    EXPECT_EQ("Sport", typed["controls"]["list"]["text"].String());
    EXPECT_EQ(2u, typed["controls"]["list"]["items"].Size());
    EXPECT_TRUE(typed["controls"]["archive"]["checked"].Bool());

    const JsonValue opened = ReadJson(properties);
    EXPECT_EQ(m_server.Url("/beta.xml"), opened["controls"]["url"]["text"].String());
    EXPECT_EQ("Beta", opened["controls"]["title"]["text"].String());
    EXPECT_TRUE(opened["controls"]["archive"]["checked"].Bool());
    EXPECT_FALSE(opened["controls"]["download"]["checked"].Bool());
    EXPECT_EQ(3u, opened["controls"]["interval-unit"]["items"].Size());
    const JsonValue reopened = ReadJson(propertiesAgain);
    EXPECT_EQ("90", reopened["controls"]["interval"]["text"].String());
    EXPECT_EQ("minute", reopened["controls"]["interval-unit"]["text"].String());
    EXPECT_EQ("Import RSS From File ...", ReadJson(chooser)["title"].String());

    const JsonValue end = ReadJson(state);
    const std::vector<std::string> prompts = PromptTexts(end);
    EXPECT_TRUE(Contains(prompts, LoadResourceString(kIdsEnterFeedUrl).GetString()));
    EXPECT_TRUE(Contains(prompts, LoadResourceString(kIdsEnterInteger).GetString()));
    EXPECT_TRUE(Contains(prompts, LoadResourceString(kIdsEnterWatchTitle).GetString()));
    EXPECT_EQ((std::vector<std::string>{"Renamed (2)", "gamma (2)"}),
              ChildLabels(end["tree"], {"Main", "Sport"}));
    EXPECT_EQ((std::vector<std::string>{"alpha (2)"}), ChildLabels(end["tree"], {"Main", "News"}));
    const std::vector<std::string> main = ChildLabels(end["tree"], {"Main"});
    ASSERT_EQ(3u, main.size());
    EXPECT_EQ(0u, main.front().rfind("Stories", 0)) << main.front();
    EXPECT_EQ(m_server.Url("/page.html"), ReadJson(browsed)["browser"]["url"].String());
    EXPECT_EQ(1u, end["items"].Size()) << "gamma's two rows less the deleted one";
    EXPECT_EQ(0u, std::count_if(prompts.begin(), prompts.end(),
                                [](const std::string& text) { return text.rfind("Are you sure", 0) == 0; }));
    EXPECT_EQ(0u, m_server.HitCount("/never.html"));

    ListFile sport("user0.mdb");
    const std::string beta = "feed = " + Quoted(m_server.Url("/beta.xml"));
    EXPECT_EQ("Renamed", sport.Text("channel", "title", beta));
    EXPECT_EQ("90", sport.Text("channel", "ttl", beta));
    EXPECT_EQ("1", sport.Text("channel", "attributes", beta));
    EXPECT_EQ(1, sport.Count("SELECT * FROM item WHERE attributes = -1 AND feed = " +
                             Quoted(m_server.Url("/gamma.xml"))));

    // The screenshots show dialogs, not empty frames. QUENLARK_SHOT_DIR keeps them for a look.
    const char* keep = std::getenv("QUENLARK_SHOT_DIR");
    for (const char* name :
         {"new-subscription", "channel-properties", "news-watch", "open-url", "list-chooser"})
    {
        if (keep != nullptr)
            std::filesystem::copy_file(Shot(name), std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(Shot(name), wxBITMAP_TYPE_PNG)) << name;
        EXPECT_GT(CountPixels(picture, wxRect(0, 0, picture.GetWidth(), picture.GetHeight()), IsDark), 200)
            << name;
    }
}
