// The frame's item handlers: rendering rows from their templates, marking them read, the keys,
// opening, the archive flag, deleting, attachments and the podcast export; and a list database
// another writer holds never holding up the window.

#include "tests/support/ItemFrameFixture.h"
#include "tests/support/MpdTestServer.h"

#include "downloads/CTransferItem.h"
#include "feeds/CFeedStore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/CItemViewEvents.h"
#include "ui/core/items/ItemAttachments.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

using namespace quenlark::test;

namespace
{

class FrameHandlersItemsTest : public ItemFrameTest
{
protected:
    void SetUp() override
    {
        ItemFrameTest::SetUp();
        StartFrame();
        SelectFeed();
        ASSERT_EQ(m_items.GetRowCount(), 7);
    }

    std::string Library() const { return GetConfig()->GetLibraryFolder().GetPath().GetString(); }
};

} // namespace

TEST_F(FrameHandlersItemsTest, EachRowRendersFromTheTemplateOfItsKind)
{
    struct Case
    {
        const char* title;
        int kind;
        const char* marker; // null: the fallback page
        unsigned menu;
    };
    const Case cases[] = {
        {"Story", kItemNews, "quenlark-news", kItemMenu},
        {"Episode", kItemAudio, "quenlark-audio", kItemAttachmentMenu},
        {"Movie", kItemVideo, "quenlark-video", kItemAttachmentMenu},
        {"Paper", kItemFile, "quenlark-cdrom", kItemAttachmentMenu},
        {"Swarm", kItemTorrent, "quenlark-cdrom", kItemAttachmentMenu},
        {"Live", kItemStream, "quenlark-video", kItemMenu},
    };
    for (const Case& c : cases)
    {
        const int row = RowOf(c.title);
        ASSERT_GE(row, 0) << c.title;
        EXPECT_EQ(RowKind(Row(c.title)), c.kind) << c.title;
        EXPECT_EQ(GetItemMenu(RowKind(Row(c.title))), c.menu) << c.title;
        const std::string page = ClickRow(row);
        EXPECT_NE(page.find(c.marker), std::string::npos) << c.title;
        EXPECT_NE(page.find("<p>About " + std::string(c.title) + "</p>"), std::string::npos) << c.title;
        EXPECT_EQ(m_browser.address, std::string(RowLink(Row(c.title)).GetString())) << c.title;
    }
    // An attachment that was never downloaded is referred to by its address.
    EXPECT_NE(ClickRow(RowOf("Episode")).find("href=\"" + Link("e.mp3") + "\""), std::string::npos);

    // A row of kind 4 has no template.
    CItemRow unknown = Row("Story");
    unknown.kind = kItemUnknown;
    m_items.UpdateRow(RowOf("Story"), unknown);
    EXPECT_EQ(ClickRow(RowOf("Story")).rfind("<html><head><meta content=", 0), 0u);

    // A link that would run script leads nowhere from the page.
    const std::string trap = ClickRow(RowOf("Trap"));
    EXPECT_EQ(trap.find("javascript:"), std::string::npos);
    EXPECT_NE(trap.find("href=\"\""), std::string::npos);
}

TEST_F(FrameHandlersItemsTest, RenderingAnUnreadItemMarksItReadAndLowersItsFeedsCount)
{
    EXPECT_EQ(Label(FeedNode()), "Fixture (7)");
    const std::string link = Link("episode");
    EXPECT_EQ(ItemColumn(link, "readstatus"), "0");
    EXPECT_FALSE(Row("Episode").read);

    ClickRow(RowOf("Episode"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ItemColumn(link, "readstatus"), "1");
    EXPECT_TRUE(Row("Episode").read);
    EXPECT_EQ(Label(FeedNode()), "Fixture (6)");

    // Seen again, it stays read and the count stays.
    ClickRow(RowOf("Episode"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Label(FeedNode()), "Fixture (6)");
}

TEST_F(FrameHandlersItemsTest, UpOnTheFirstRowAndDownOnTheLastRenderNothingNew)
{
    const int last = m_items.GetRowCount() - 1;
    ClickRow(0);
    ASSERT_TRUE(Settle());
    std::size_t pages = m_browser.pages.size();
    Send(FrameMessages::WM_APP_ITEM_KEYDOWN, ItemKeys::kUp);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_browser.pages.size(), pages);

    ClickRow(last);
    ASSERT_TRUE(Settle());
    pages = m_browser.pages.size();
    Send(FrameMessages::WM_APP_ITEM_KEYDOWN, ItemKeys::kDown);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_browser.pages.size(), pages);

    // Inside the list the key renders its neighbour (the list itself moves the selection).
    Send(FrameMessages::WM_APP_ITEM_KEYDOWN, ItemKeys::kUp);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_browser.pages.size(), pages + 1);
    EXPECT_EQ(m_browser.address, std::string(RowLink(*m_items.GetRow(last - 1)).GetString()));
}

TEST_F(FrameHandlersItemsTest, AListDatabaseAnotherWriterHoldsNeverHoldsUpTheWindow)
{
    // Another writer (a refresh pass, say) holds the list database.
    const std::string file = m_subscription + "/default.mdb";
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The click returns, the page shows, and the list stays as the writer holds it.
    const std::string link = Link("movie");
    const std::string page = ClickRow(RowOf("Movie"));
    EXPECT_NE(page.find("quenlark-video"), std::string::npos);
    m_frame->GetRouter().Drain();
    EXPECT_FALSE(Row("Movie").read);
    EXPECT_EQ(Label(FeedNode()), "Fixture (7)");

    // Once it lets go, the mark is written and shown.
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    ASSERT_TRUE(Pump([&] { return Row("Movie").read; }));
    EXPECT_EQ(ItemColumn(link, "readstatus"), "1");
    EXPECT_EQ(Label(FeedNode()), "Fixture (6)");
}

TEST_F(FrameHandlersItemsTest, OpeningGoesToTheLinkOrTheArchivedCopyAndMarksRead)
{
    m_items.SelectRow(RowOf("Story"));
    Send(FrameMessages::WM_APP_OPEN_ITEM, 1);
    ASSERT_EQ(m_browser.navigated.size(), 1u);
    EXPECT_EQ(m_browser.navigated.back(), Link("story"));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Row("Story").read);

    // A link that would run script is not followed.
    m_items.SelectRow(RowOf("Trap"));
    Send(FrameMessages::WM_APP_OPEN_ITEM, 0);
    EXPECT_EQ(m_browser.navigated.size(), 1u);

    // An archived page opens from the archive.
    CDiskFile archived;
    ASSERT_TRUE(CFeedStore::GetArchivedPagePath(Link("story").c_str(), kChannelTitle, archived));
    std::ofstream(archived.GetPath().GetString()) << "<html>kept</html>";
    ListFile list;
    ASSERT_TRUE(list.Run("UPDATE item SET attributes = 1 WHERE link = " + Quoted(Link("story"))));
    SelectFeed();
    EXPECT_TRUE(RowArchived(Row("Story")));
    m_status.SetStateImage(0);
    m_items.SelectRow(RowOf("Story"));
    Send(FrameMessages::WM_APP_OPEN_ITEM, 0);
    EXPECT_EQ(m_browser.navigated.back(), std::string(FileUrl(archived.GetPath()).GetString()));
    EXPECT_EQ(m_status.GetStateImage(), 1);

    // A downloaded file's folder opens beside the page.
    ASSERT_TRUE(list.Run("UPDATE enclosure SET localfile = 'My Download/paper.pdf' WHERE feed = " +
                         Quoted(Link("paper"))));
    std::filesystem::create_directories(Library() + "/My Download");
    std::ofstream(Library() + "/My Download/paper.pdf") << "%PDF";
    m_items.SelectRow(RowOf("Paper"));
    Send(FrameMessages::WM_APP_OPEN_ITEM, 0);
    ASSERT_EQ(m_shell.opened.size(), 1u);
    EXPECT_EQ(m_shell.opened[0], Library() + "/My Download/");
    EXPECT_TRUE(RowShowsAttachmentHere(Row("Paper")));
}

TEST_F(FrameHandlersItemsTest, TheStateIconSwitchesTheArchiveFlagAndItsCopy)
{
    const std::string link = Link("story");
    CDiskFile archived;
    ASSERT_TRUE(CFeedStore::GetArchivedPagePath(link.c_str(), kChannelTitle, archived));

    ClickRow(RowOf("Story"), kClickOnStateIcon);
    EXPECT_TRUE(RowArchived(Row("Story")));
    EXPECT_EQ(Row("Story").image, ItemRowImage(kItemNews, false, true));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ItemColumn(link, "attributes"), "1");
    EXPECT_TRUE(WaitFor([&] { return archived.IsFile(); })) << "the page is fetched into the archive";

    ClickRow(RowOf("Story"), kClickOnStateIcon);
    EXPECT_FALSE(RowArchived(Row("Story")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ItemColumn(link, "attributes"), "0");
    EXPECT_FALSE(archived.Exists());

    // The row menu's command only ever switches it on.
    int row = RowOf("Story");
    Send(FrameMessages::WM_APP_ARCHIVE_ITEM, 0, reinterpret_cast<std::intptr_t>(&row));
    Send(FrameMessages::WM_APP_ARCHIVE_ITEM, 0, reinterpret_cast<std::intptr_t>(&row));
    EXPECT_TRUE(RowArchived(Row("Story")));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ItemColumn(link, "attributes"), "1");
}

TEST_F(FrameHandlersItemsTest, DeletingARowHidesItsItemForGood)
{
    int row = RowOf("Episode");
    Send(FrameMessages::WM_APP_DELETE_ITEM, 0, reinterpret_cast<std::intptr_t>(&row));
    EXPECT_EQ(m_items.GetRowCount(), 6);
    EXPECT_EQ(RowOf("Episode"), -1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ItemColumn(Link("episode"), "attributes"), "-1");
    ListFile list;
    EXPECT_EQ(list.Count("SELECT * FROM enclosure WHERE feed = " + Quoted(Link("episode"))), 0);
    SelectFeed();
    EXPECT_EQ(RowOf("Episode"), -1);
}

TEST_F(FrameHandlersItemsTest, AttachmentsGoToTheDownloadManagerOrHaveTheirFolderOpened)
{
    int later = RowOf("Episode");
    Send(FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_LATER, 0, reinterpret_cast<std::intptr_t>(&later));
    ASSERT_TRUE(Settle());
    const std::vector<CTransferItem> queued = m_frame->GetDownloadManager()->GetItems();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::string(queued[0].GetLink().GetString()), Link("e.mp3"));
    EXPECT_EQ(std::string(queued[0].GetLabel().GetString()), kChannelTitle);
    EXPECT_TRUE(queued[0].IsAudio());

    // Started at once, the file arrives and its enclosure records it; asked again, its folder opens.
    int now = RowOf("Movie");
    Send(FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_NOW, 0, reinterpret_cast<std::intptr_t>(&now));
    ListFile list;
    const auto recorded = [&] {
        return list.Text("enclosure", "localfile", "feed = " + Quoted(Link("movie")));
    };
    ASSERT_TRUE(WaitFor([&] { return !recorded().empty(); }));
    CDiskFile file;
    ASSERT_TRUE(FindEnclosureFile(recorded().c_str(), file));
    Send(FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_NOW, 0, reinterpret_cast<std::intptr_t>(&now));
    ASSERT_EQ(m_shell.opened.size(), 1u);
    CUtf8String folder;
    file.GetDirectory(folder);
    EXPECT_EQ(m_shell.opened[0], folder.GetString());
}

TEST_F(FrameHandlersItemsTest, ThePodcastExportListsTheDownloadedFilesForThePlayer)
{
    m_frame->GetCommands().Run(FrameCommandIds::kExportPodcast);
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "No downloaded media available for playing.");

    std::filesystem::create_directories(Library() + "/My Music");
    std::ofstream(Library() + "/My Music/e.mp3") << "ID3";
    ListFile list;
    ASSERT_TRUE(list.Run("UPDATE enclosure SET localfile = 'My Music/e.mp3' WHERE feed = " +
                         Quoted(Link("episode"))));
    CPodcastSettings podcast = GetConfig()->GetPodcastSettings();
    podcast.nFormatPlayLists = CPodcastSettings::kPlayerM3u;
    GetConfig()->SetPodcastSettings(podcast);
    m_frame->GetCommands().Run(FrameCommandIds::kExportPodcast);
    const std::string playlist =
        std::string(GetConfig()->GetMusicFolder().GetPath().GetString()) + "/Quenlark.m3u";
    ASSERT_EQ(m_shell.opened.size(), 1u);
    EXPECT_EQ(m_shell.opened[0], playlist);
    EXPECT_EQ(ReadFileText(playlist), "#EXTM3U\r\n" + Library() + "/My Music/e.mp3\r\n");
}

// The MPD music library as the podcast player, over its local socket and over TCP (where the server
// does not name its music folder): episodes it has never scanned are scanned and then land in its
// playlist under their names in its music folder; what it refuses is shown with its reason.
TEST_F(FrameHandlersItemsTest, ThePodcastExportHandsTheEpisodesToAnMpdLibrary)
{
    if (!MpdInstalled())
        GTEST_SKIP() << "the mpd program is not installed";
    const std::string music = std::filesystem::canonical(GetConfig()->GetMusicFolder().GetPath().GetString());
    ASSERT_TRUE(WriteWave(music + "/Albums/known.wav")); // scanned at the server's start
    TempDir serverDir;
    MpdTestServer server(serverDir, music, /*tcp=*/true);
    ASSERT_TRUE(server.WaitUntilAnswering()) << server.Log();
    CPodcastSettings podcast = GetConfig()->GetPodcastSettings();
    podcast.nFormatPlayLists = CPodcastSettings::kPlayerLibrary;
    GetConfig()->SetPodcastSettings(podcast);
    ListFile list;
    const auto exportEpisode = [&](const std::string& name) {
        // Downloaded after the server's start, into a folder it has never seen.
        EXPECT_TRUE(WriteWave(music + "/" + name));
        EXPECT_TRUE(list.Run("UPDATE enclosure SET localfile = " + Quoted("My Music/" + name) +
                             " WHERE feed = " + Quoted(Link("episode"))));
        m_messages.Clear();
        m_frame->GetCommands().Run(FrameCommandIds::kExportPodcast);
        EXPECT_TRUE(Settle());
    };
    const struct
    {
        const char* transport;
        std::string host;
        std::optional<std::string> port;
        std::string episode;
    } cases[] = {
        {"tcp", "127.0.0.1", std::to_string(server.Port()), "Show/ep one.wav"},
        {"socket", server.Socket(), std::nullopt, "Other Show/caf\xC3\xA9 two.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transport);
        ScopedEnv host("MPD_HOST", c.host);
        ScopedEnv port("MPD_PORT", c.port);
        exportEpisode(c.episode);
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{});
        EXPECT_EQ(server.Playlist(), c.episode + "\n");
    }

    // A file the server does not take as a song: its reason is shown.
    ScopedEnv host("MPD_HOST", "127.0.0.1");
    ScopedEnv port("MPD_PORT", std::to_string(server.Port()));
    std::filesystem::create_directories(music + "/Show");
    std::ofstream(music + "/Show/broken.wav") << "not a wave";
    ASSERT_TRUE(list.Run("UPDATE enclosure SET localfile = 'My Music/Show/broken.wav' WHERE feed = " +
                         Quoted(Link("episode"))));
    m_frame->GetCommands().Run(FrameCommandIds::kExportPodcast);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_messages.Texts(),
              std::vector<std::string>{"The MPD server scanned \"Show/broken.wav\" but does not "
                                       "take it as a song"});
    EXPECT_EQ(server.Playlist(), "");
}
