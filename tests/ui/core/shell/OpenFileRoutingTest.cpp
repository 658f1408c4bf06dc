/*
 * Tests how a file path given to the program becomes a frame message. The extension alone,
 * compared in any case, picks the RSS, OPML or torrent open message, and anything else maps to 0.
 * The dispatcher holds a path named before the window is ready and sends it once after SetReady.
 * Later paths go out at once, and paths with no message are dropped. The command-line parser turns
 * no argument into FileNew, a single file into a FileOpen that is handed over, and two files into
 * Other.
 */
#include "ui/core/shell/OpenFileRouting.h"
#include "ui/core/shell/CCommandLineInfo.h"

#include "foundation/messaging/FrameMessages.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace FrameMessages;

TEST(OpenFileRoutingTest, TheExtensionChoosesTheMessageInAnyCase)
{
    // Only the last extension counts: feed.rss.bak and a bare rss with no dot give 0, as does an
    // empty path, while spaces and quotes elsewhere in the path do not matter.
    const std::pair<const char*, unsigned> cases[] = {
        {"/home/u/feed.rss", WM_APP_OPEN_RSS_FILE},
        {"/home/u/FEED.RSS", WM_APP_OPEN_RSS_FILE},
        {"list.OPML", WM_APP_OPEN_OPML_FILE},
        {"/tmp/a file \"quoted\".opml", WM_APP_OPEN_OPML_FILE},
        {"/srv/Ubuntu.Torrent", WM_APP_OPEN_TORRENT_FILE},
        {"/home/u/notes.txt", 0},
        {"/home/u/rss", 0},
        {"/home/u/feed.rss.bak", 0},
        {"", 0},
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(GetOpenFileMessage(path), message) << path;
}

TEST(OpenFileRoutingTest, APathNamedBeforeTheWindowIsShownWaitsAndIsSentOnce)
{
    std::vector<std::pair<unsigned, std::string>> sent;
    COpenFileDispatcher dispatcher(
        [&sent](unsigned message, const CUtf8String& path) { sent.emplace_back(message, path.GetString()); });
    dispatcher.OpenDocumentFile("/tmp/early.opml");
    // Before SetReady, DispatchOpenFile sends nothing and reports false, so the early path stays
    // held.
    EXPECT_FALSE(dispatcher.DispatchOpenFile()) << "not before the window is ready";
    EXPECT_TRUE(sent.empty());

    dispatcher.SetReady();
    // The held path goes out once; the second call finds nothing left and returns false.
    EXPECT_TRUE(dispatcher.DispatchOpenFile());
    EXPECT_FALSE(dispatcher.DispatchOpenFile());
    // Once ready, each named path is sent immediately, and one with an unknown extension sends
    // nothing.
    dispatcher.OpenDocumentFile("/tmp/late.torrent");
    dispatcher.OpenDocumentFile("/tmp/unknown.doc");
    const std::vector<std::pair<unsigned, std::string>> expected = {
        {WM_APP_OPEN_OPML_FILE, "/tmp/early.opml"},
        {WM_APP_OPEN_TORRENT_FILE, "/tmp/late.torrent"},
    };
    EXPECT_EQ(sent, expected);
}

TEST(CCommandLineInfoTest, OneFileIsOpenedOptionsStartNormally)
{
    const char* none[] = {"Quenlark"};
    EXPECT_EQ(CCommandLineInfo::Parse(1, none).GetCommand(), CCommandLineInfo::Command::FileNew);

    // A path with quotes, a space and non-ASCII bytes comes back byte for byte.
    const char* file[] = {"Quenlark", "/tmp/K\xC3\xB6ln \"x\".rss"};
    const CCommandLineInfo open = CCommandLineInfo::Parse(2, file);
    EXPECT_EQ(open.GetCommand(), CCommandLineInfo::Command::FileOpen);
    EXPECT_STREQ(open.GetFileName().GetString(), "/tmp/K\xC3\xB6ln \"x\".rss");
    EXPECT_TRUE(open.HandsOver());

    // An option alone is not a file to hand over.
    const char* option[] = {"Quenlark", "--print"};
    EXPECT_FALSE(CCommandLineInfo::Parse(2, option).HandsOver());
    const char* two[] = {"Quenlark", "a.rss", "b.rss"};
    EXPECT_EQ(CCommandLineInfo::Parse(3, two).GetCommand(), CCommandLineInfo::Command::Other);
}
