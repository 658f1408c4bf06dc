// The item list's rows: media kinds and menus, the view filter, the sort rules, the row record and
// image, and where a downloaded attachment is found.

#include "ui/core/items/ItemRows.h"

#include "downloads/CTransferItem.h"
#include "tests/support/FakeTorrentEngine.h"
#include "tests/support/ListDatabaseFixture.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/CItemViewEvents.h"
#include "ui/core/items/ItemAttachments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace quenlark::test;

namespace
{

// Builds a feed item whose link is the example host plus the title, so each title gets its own
// link. Status stays text: the record test shows status "1" makes a row archived and "0" does not.
CFeedItem Item(const char* title, bool read = false, const char* status = "0", const char* enclosure = "")
{
    CFeedItem item;
    item.title = title;
    item.link = CUtf8String("http://example.org/") + title;
    item.read = read;
    item.status = status;
    item.enclosureUrl = enclosure;
    return item;
}

// Appends each row's title with a ";" after it. An empty string therefore means no row passed, and
// "a;b;" shows the order at a glance.
std::string Titles(const std::vector<CItemRow>& rows)
{
    std::string out;
    for (const CItemRow& row : rows)
        out += row.title + ";";
    return out;
}

// Calls BuildItemRows with the list name fixed to "default.mdb" and a null last argument. Column,
// order and filter pass through unchanged.
std::vector<CItemRow> Rows(std::vector<CFeedItem> items, int column, int order, int filter)
{
    return BuildItemRows(std::move(items), "default.mdb", column, order, filter, nullptr);
}

} // namespace

// Each case pairs an enclosure type and URL with the kind expected and the menu that kind gets.
// News and stream items take the plain item menu; every other kind takes the attachment menu. The
// ".torrent" URL typed audio/mpeg comes out audio, so the audio type wins over the URL. The
// ".TORRENT" row shows the extension match ignores case. An rtsp URL with no type makes a stream.
TEST(ItemRowsTest, MediaKindDecidesTheTemplateSlotAndTheMenu)
{
    struct Case
    {
        const char* type;
        const char* url;
        int kind;
        unsigned menu;
    };
    const Case cases[] = {
        {"", "", kItemNews, kItemMenu},
        {"audio/mpeg", "http://x/a.mp3", kItemAudio, kItemAttachmentMenu},
        {"video/mp4", "http://x/a.mp4", kItemVideo, kItemAttachmentMenu},
        {"audio/mpeg", "http://x/a.torrent", kItemAudio, kItemAttachmentMenu}, // audio is tested first
        {"application/x-shockwave-flash", "http://x/a.swf", kItemStream, kItemMenu},
        {"", "rtsp://x/live", kItemStream, kItemMenu},
        {"application/x-bittorrent", "http://x/get?id=1", kItemTorrent, kItemAttachmentMenu},
        {"application/octet-stream", "http://x/show.TORRENT", kItemTorrent, kItemAttachmentMenu},
        {"application/pdf", "http://x/a.pdf", kItemFile, kItemAttachmentMenu},
    };
    for (const Case& c : cases)
    {
        const int kind = GetItemMediaKind(c.type, c.url);
        EXPECT_EQ(kind, c.kind) << c.type << " " << c.url;
        EXPECT_EQ(GetItemMenu(kind), c.menu) << c.type << " " << c.url;
    }
}

TEST(ItemRowsTest, FilterBitsKeepTheItemsTheirMenuEntriesName)
{
    // Yields a fresh list for each case. The four items cover one trait each: "unread" is unread,
    // "read" is read, "kept" is read with status "1", and "podcast" is unread with an enclosure
    // URL.
    const auto items = [] {
        return std::vector<CFeedItem>{Item("unread"), Item("read", true), Item("kept", true, "1"),
                                      Item("podcast", false, "0", "http://x/a.mp3")};
    };
    struct Case
    {
        int filter;
        const char* titles;
    };
    // Filter bits combine by requiring all of them. Unread-only with read-only keeps nothing, and
    // read-only with archived-only keeps just "kept". Zero keeps every item in the store's order.
    const Case cases[] = {
        {0, "unread;read;kept;podcast;"},
        {ItemFilter::kUnreadOnly, "unread;podcast;"},
        {ItemFilter::kReadOnly, "read;kept;"},
        {ItemFilter::kUnreadOnly | ItemFilter::kReadOnly, ""},
        {ItemFilter::kArchivedOnly, "kept;"},
        {ItemFilter::kDownloadableOnly, "podcast;"},
        {ItemFilter::kReadOnly | ItemFilter::kArchivedOnly, "kept;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Titles(Rows(items(), 0, 0, c.filter)), c.titles) << c.filter;

    // A downloaded file whose URL is gone still counts as downloadable.
    CFeedItem filed = Item("filed");
    filed.enclosureFile = "My Music/a.mp3";
    EXPECT_TRUE(PassesViewFilter(filed, ItemFilter::kDownloadableOnly));
}

TEST(ItemRowsTest, ViewCommandsSwitchTheirBitsAndShowThemChecked)
{
    using namespace FrameCommandIds;
    struct Case
    {
        int before;
        unsigned command;
        int after;
    };
    // The numbers are bits: 0x1 unread, 0x2 read, 0x4 archived and 0x10 downloadable. Read and
    // unread exclude each other: Read turns 0x2 into 0x1 and 0x1 into 0x2. Unread turns 0x12 into
    // 0x11, so the pair swaps while 0x10 stays. Archived and Downloadable toggle only their own
    // bit. All clears everything, taking 0x15 to 0.
    const Case cases[] = {
        {0x15, kFilterAll, 0},          {0, kFilterRead, 0x2},          {0x2, kFilterRead, 0x1},
        {0x1, kFilterRead, 0x2},        {0, kFilterUnread, 0x1},        {0x1, kFilterUnread, 0x2},
        {0x12, kFilterUnread, 0x11},    {0x1, kFilterArchived, 0x5},    {0x5, kFilterArchived, 0x1},
        {0, kFilterDownloadable, 0x10}, {0x10, kFilterDownloadable, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextViewFilter(c.before, c.command), c.after) << c.before << " " << c.command;

    // All shows checked only while no bit is set; 0x4 alone unchecks it.
    EXPECT_TRUE(IsViewFilterChecked(0, kFilterAll));
    EXPECT_FALSE(IsViewFilterChecked(0x4, kFilterAll));
    EXPECT_TRUE(IsViewFilterChecked(0x4, kFilterArchived));
    EXPECT_TRUE(IsViewFilterChecked(0x2, kFilterRead));
    EXPECT_FALSE(IsViewFilterChecked(0x2, kFilterUnread));
    EXPECT_TRUE(IsViewFilterChecked(0x10, kFilterDownloadable));
}

TEST(ItemRowsTest, OrderZeroKeepsTheStoresOrderAndAColumnSortsEitherWay)
{
    const auto items = [] {
        // The two rows titled "b" differ only by author, so the ascending check can tell which of
        // them came first.
        std::vector<CFeedItem> list{Item("b"), Item("c"), Item("a"), Item("b")};
        list[0].author = "first b";
        list[3].author = "second b";
        return list;
    };
    // Order 0 keeps the store's order, -1 sorts ascending and 1 sorts descending. The ascending
    // run keeps "first b" ahead of "second b", so equal rows keep their order. Column 1 is the
    // author column. There the two empty authors ("c" and "a") sort first and keep their store
    // order.
    EXPECT_EQ(Titles(Rows(items(), 0, 0, 0)), "b;c;a;b;");
    const std::vector<CItemRow> ascending = Rows(items(), 0, -1, 0);
    EXPECT_EQ(Titles(ascending), "a;b;b;c;");
    EXPECT_EQ(ascending[1].author, "first b") << "equal rows keep the store's order";
    EXPECT_EQ(Titles(Rows(items(), 0, 1, 0)), "c;b;b;a;");
    EXPECT_EQ(Titles(Rows(items(), 1, -1, 0)), "c;a;b;b;") << "by author (empty first)";

    // The date column orders dates as dates (with or without their time, either separator) and
    // puts texts that are no date after them.
    std::vector<CFeedItem> dated{Item("late"), Item("none"), Item("early"), Item("noon"), Item("iso")};
    dated[0].pubDate = "2006-01-10 08:00:00";
    dated[1].pubDate = "SOMETIME";
    dated[2].pubDate = "2006-01-02 ";
    dated[3].pubDate = "2006-01-02 12:00:00";
    dated[4].pubDate = "2006-01-09T23:59:59Z";
    // Ascending trace: "2006-01-02 " has no time and sorts before 12:00 on the same day. Next
    // comes the "T…Z" date on the 9th, then the 10th, and "SOMETIME", which is no date, comes
    // after all of them. Descending reverses the whole list, so the non-date comes first.
    EXPECT_EQ(Titles(Rows(dated, kItemDateColumn, -1, 0)), "early;noon;iso;late;none;");
    EXPECT_EQ(Titles(Rows(dated, kItemDateColumn, 1, 0)), "none;late;iso;noon;early;");
}

TEST(ItemRowsTest, AColumnClickSortsAscendingAndASecondReverses)
{
    // From unsorted, the first click sorts ascending and each later click flips: 0 gives -1, -1
    // gives 1, and 1 goes back to -1.
    EXPECT_EQ(NextSortOrder(0), -1);
    EXPECT_EQ(NextSortOrder(-1), 1);
    EXPECT_EQ(NextSortOrder(1), -1);

    std::vector<CItemRow> rows = Rows({Item("b"), Item("a"), Item("c")}, 0, 0, 0);
    int order = 0;
    order = NextSortOrder(order);
    // SortRows takes a flag that is true for ascending, derived here from a negative order. The
    // order value itself is not passed.
    SortRows(rows, 0, order < 0);
    EXPECT_EQ(Titles(rows), "a;b;c;");
    order = NextSortOrder(order);
    SortRows(rows, 0, order < 0);
    EXPECT_EQ(Titles(rows), "c;b;a;");
}

// The fixture adds helpers over the list database base. Library and Downloads return the
// configured folders, and Touch creates the parent folders and then writes the file, so a test can
// make an attachment appear on disk.
class ItemRowsFilesTest : public ListDatabaseTest
{
protected:
    std::string Library() const { return GetConfig()->GetLibraryFolder().GetPath().GetString(); }
    std::string Downloads() const { return GetConfig()->GetDownloadFolder().GetPath().GetString(); }

    void Touch(const std::string& path, const std::string& content = "data")
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << content;
    }
};

TEST_F(ItemRowsFilesTest, TheRecordTiesTheRowToItsItemAndTheImageShowsKindAndState)
{
    CFeedItem item = Item("episode", true, "1", "http://x/e.mp3");
    item.enclosureType = "audio/mpeg";
    item.enclosureFile = "My Music/e.mp3";
    item.author = "host";
    item.pubDate = "2006-01-02 15:04:05";
    // The list name is passed as a shared string, and RowListFile reads it back from the row.
    CItemRow row = MakeItemRow(item, std::make_shared<const std::string>("user1.mdb"), nullptr);
    EXPECT_EQ(row.title, "episode");
    EXPECT_EQ(row.author, "host");
    EXPECT_EQ(row.date, "2006-01-02 15:04:05");
    EXPECT_TRUE(row.read);
    EXPECT_EQ(std::string(RowLink(row).GetString()), "http://example.org/episode");
    EXPECT_EQ(std::string(RowListFile(row).GetString()), "user1.mdb");
    EXPECT_EQ(std::string(RowEnclosureUrl(row).GetString()), "http://x/e.mp3");
    EXPECT_EQ(RowKind(row), kItemAudio);
    EXPECT_TRUE(RowArchived(row));
    // The image arguments are the kind, whether the attachment is on disk, and whether the item is
    // archived. Here the file is not written yet and the status is "1", so they are false and
    // true.
    EXPECT_EQ(row.image, ItemRowImage(kItemAudio, false, true)) << "the file is not there yet";

    Touch(Library() + "/My Music/e.mp3");
    CFeedItem again = Item("episode", true, "0", "http://x/e.mp3");
    again.enclosureType = "audio/mpeg";
    again.enclosureFile = "My Music/e.mp3";
    again.listFile = "search.mdb";
    // The build is given "user1.mdb", but the item's own listFile "search.mdb" wins in the row.
    // With the file now under the library folder and status "0", the image becomes on disk and not
    // archived.
    row = BuildItemRows({again}, "user1.mdb", 0, 0, 0, nullptr).at(0);
    EXPECT_EQ(row.image, ItemRowImage(kItemAudio, true, false));
    EXPECT_TRUE(RowShowsAttachmentHere(row));
    EXPECT_EQ(std::string(RowListFile(row).GetString()), "search.mdb") << "a search result names its list";

    // Every kind and state has an image of its own.
    std::set<int> images;
    // Six kinds times four states make 24 calls. The set must hold kItemImageCount distinct
    // values, and the largest must be kItemImageCount - 1.
    for (int kind : {kItemNews, kItemAudio, kItemVideo, kItemFile, kItemTorrent, kItemStream})
        for (int state = 0; state < 4; ++state)
            images.insert(ItemRowImage(kind, (state & 1) != 0, (state & 2) != 0));
    EXPECT_EQ(images.size(), static_cast<std::size_t>(kItemImageCount));
    EXPECT_EQ(*images.rbegin(), kItemImageCount - 1);
}

TEST_F(ItemRowsFilesTest, ATorrentIsHereOnlyWithANonEmptyFileTheEngineHolds)
{
    const CUtf8String url = "http://x/show.torrent";
    // IsTorrentPresent looks in the torrent folder for a file named by HexMd5 of the URL plus
    // ".torrent". The file must exist and be non-empty, and the engine must hold its path; a null
    // engine gives false.
    const std::string file = std::string(GetConfig()->GetTorrentFolderPath().GetPath().GetString()) + "/" +
                             CTransferItem::HexMd5(url).GetString() + ".torrent";
    HoldingTorrentEngine engine;
    EXPECT_FALSE(IsTorrentPresent(url, &engine));
    Touch(file, "");
    engine.held.insert(file);
    EXPECT_FALSE(IsTorrentPresent(url, &engine)) << "an empty file";
    Touch(file, "d8:announce0:e");
    EXPECT_TRUE(IsTorrentPresent(url, &engine));
    EXPECT_FALSE(IsTorrentPresent(url, nullptr)) << "no engine";
    engine.held.clear();
    EXPECT_FALSE(IsTorrentPresent(url, &engine)) << "the engine lets it go";
}

TEST_F(ItemRowsFilesTest, TheEnclosureReferenceIsTheRemoteUrlUntilAFileIsFound)
{
    const CUtf8String url = "http://x/e.mp3";
    // With no local file name, the reference stays the remote URL.
    EXPECT_EQ(std::string(GetEnclosureReference(kItemAudio, url, "").GetString()), "http://x/e.mp3");

    // The folder names contain a space and a "#", which the file URL escapes as %20 and %23. An
    // audio item points at the file itself.
    Touch(Library() + "/My Music/Show #1/e.mp3");
    EXPECT_EQ(std::string(GetEnclosureReference(kItemAudio, url, "My Music/Show #1/e.mp3").GetString()),
              "file://" + Library() + "/My%20Music/Show%20%231/e.mp3");
    // A plain file's reference is the folder that holds it.
    EXPECT_EQ(std::string(GetEnclosureReference(kItemFile, url, "My Music/Show #1/e.mp3").GetString()),
              "file://" + Library() + "/My%20Music/Show%20%231/");

    // A name that is in neither folder points into the download folder; a name that leaves the
    // folders is no file at all.
    CDiskFile found;
    // A missing name returns false but still sets `found` to a path in the download folder.
    // "../outside.mp3" is refused, and its reference falls back to the remote URL.
    EXPECT_FALSE(FindEnclosureFile("gone.mp3", found));
    EXPECT_EQ(std::string(found.GetPath().GetString()), Downloads() + "/gone.mp3");
    EXPECT_FALSE(FindEnclosureFile("../outside.mp3", found));
    EXPECT_EQ(std::string(GetEnclosureReference(kItemAudio, url, "../outside.mp3").GetString()),
              "http://x/e.mp3");
}
