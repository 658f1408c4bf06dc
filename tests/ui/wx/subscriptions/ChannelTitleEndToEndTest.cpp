// A channel title with the characters a file name cannot hold: the tree shows it and the list stores
// it as the feed gives it, after a restart too; only the archive's folder for it goes without them.

#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/WaitFor.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

// One group, Main, holding one list, News, kept in default.mdb; FeedLabels walks exactly these
// three levels.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// The feed sends this title entity-escaped, so the parsed title should equal this string, with
// "/", quotes and "<" ">" intact.
const std::string kTitle = "AC/DC \"Live\" <b>";

// The labels of the feeds of Main/News in a dump of the main window.
std::vector<std::string> FeedLabels(const JsonValue& frame)
{
    // Collects the feed labels of every list under every group, in tree order; with kTree that is
    // News alone.
    std::vector<std::string> labels;
    for (const JsonValue& group : frame["tree"].Items())
    {
        for (const JsonValue& list : group["children"].Items())
        {
            for (const JsonValue& feed : list["children"].Items())
                labels.push_back(feed["label"].String());
        }
    }
    return labels;
}

class ChannelTitleEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        m_server.ServeText("/story.html", "<html><body>story</body></html>", "text/html");
        // The channel title is escaped with &quot; &lt; &gt; so the parser yields kTitle, and the
        // one item links to /story.html so archiving has a page to keep.
        m_server.ServeText("/acdc.xml",
                           "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                           "<title>AC/DC &quot;Live&quot; &lt;b&gt;</title><link>" +
                               m_server.BaseUrl() +
                               "/</link><description>d</description><item><title>Tour</title>"
                               "<link>" +
                               m_server.Url("/story.html") + "</link></item></channel></rss>",
                           "application/rss+xml");
        std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString()) << kTree;
        CGeneralSettings general = GetConfig()->GetGeneralSettings();
        general.nStartupMode = 0;
        GetConfig()->SetGeneralSettings(general);
        // Read before DeleteConfig so the test can still find the archive folder after the program
        // has run.
        m_archive = GetConfig()->GetArchiveFolder().GetPath().GetString();
        // Dropped after writing so the started program reads the preferences written above.
        DeleteConfig();
    }

    // The feed labels once one shows the title, as the window shows them.
    std::vector<std::string> WaitForTitle(ProgramUnderTest& program, const std::string& name)
    {
        std::vector<std::string> labels;
        // Polls by dumping the window each try; if the commands themselves fail, polling stops and
        // the last labels read (maybe none) are returned, so the caller's EXPECT shows what was
        // seen.
        WaitFor(
            [&] {
                program.AddCommand("dump frame " + program.File(name));
                std::string failure;
                if (!program.WaitForCommands(program.GetCommandCount(), std::chrono::seconds(60), &failure))
                    return true;
                labels = FeedLabels(ReadJson(program.File(name)));
                // A prefix match, since the label carries the item count after the title.
                return !labels.empty() && labels[0].rfind(kTitle, 0) == 0;
            },
            std::chrono::seconds(60));
        return labels;
    }

    HttpTestServer m_server;
    std::string m_archive;
};

} // namespace

TEST_F(ChannelTitleEndToEndTest, TheTitleIsShownAndStoredAsTheFeedGivesItAndOnlyItsFolderIsCleaned)
{
    {
        // First run: subscribes through the New Subscription dialog with archiving on, then closes
        // so the list is written.
        ProgramUnderTest program(m_dir.Path());
        ASSERT_TRUE(program.Start());
        for (const std::string& command :
             {std::string("wait frame idle 120"),
              "command frame " + std::to_string(FrameCommandIds::kNewSubscription),
              "set dialog url " + m_server.Url("/acdc.xml"), std::string("set dialog archive 1"),
              std::string("click dialog ok")})
            program.AddCommand(command);
        std::string failure;
        ASSERT_TRUE(program.WaitForCommands(program.GetCommandCount(), std::chrono::seconds(120), &failure))
            << failure;
        // One item, "Tour", so the label reads the title plus " (1)".
        EXPECT_EQ(WaitForTitle(program, "subscribed.json"), std::vector<std::string>{kTitle + " (1)"});
        program.AddCommand("close frame");
        ASSERT_TRUE(program.WaitForCommands(program.GetCommandCount(), std::chrono::seconds(120), &failure))
            << failure;
        EXPECT_EQ(program.Wait(), 0);
    }
    // The list stores the decoded title, not the escaped form the feed sent.
    EXPECT_EQ(ListFile().Text("channel", "title", "feed = " + Quoted(m_server.Url("/acdc.xml"))), kTitle);
    // The archive keeps the item's page in a folder named after the channel, without "/", "<" and ">".
    EXPECT_TRUE(std::filesystem::is_directory(m_archive + "/ACDC \"Live\" b")) << m_archive;

    ProgramUnderTest again(m_dir.Path());
    // A new program in the same folder begins its script afresh rather than replaying the first
    // run's commands.
    again.ResetScript();
    ASSERT_TRUE(again.Start());
    again.AddCommand("wait frame idle 120");
    // After the restart the tree reads the title back from the list and shows it unchanged.
    EXPECT_EQ(WaitForTitle(again, "restarted.json"), std::vector<std::string>{kTitle + " (1)"});
    again.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(again.WaitForCommands(again.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(again.Wait(), 0);
}
