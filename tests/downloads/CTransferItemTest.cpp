/*
 * Tests for CTransferItem, the object that names, places and fetches one download, and for the
 * small CListItemData holder. Each case builds an item from a link, a feed and a list name, then
 * checks the file name it derives, its key, how its state answers the predicates, and where
 * MakeLocalPath puts it. Some cases run a local HTTP server to check that a header request happens
 * only while the size is unknown, and that a failed answer marks the item failed. SetUp and
 * TearDown drop the global configuration, so every test gets a fresh one built inside its own
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "downloads/CListItemData.h"
#include "downloads/CTransferItem.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using quenlark::test::HttpTestServer;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

class CTransferItemTest : public ::testing::Test
{
protected:
    // Drops any configuration left by an earlier test, so GetConfig builds a new one. The fixture
    // members are constructed before SetUp runs, so the documents variable is already set when it
    // does.
    void SetUp() override
    {
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
    }
    void TearDown() override { DeleteConfig(); }

    // Only the link and type vary between tests; the label "Show", the list "default.mdb" and the
    // item page stay fixed. Port 1 on the loopback address is part of every default address.
    static CTransferItem Item(const char* link, int type = CTransferItem::kTypeFile,
                              const char* feed = "http://127.0.0.1:1/f/rss")
    {
        return CTransferItem(type, CTransferItem::kMediaAudio, "Show", "default.mdb", feed,
                             "http://127.0.0.1:1/f/item1", link);
    }

    TempDir m_dir;
    // Declared after m_dir, so the temporary folder exists before its path is used here.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
};

// The last path segment is taken after the query and the fragment are cut off, so "?next=/x/y.mp3"
// has no effect. The extension starts at the last dot: "archive.tar.gz" gives ".gz". A decoded "/"
// is dropped rather than kept, so "..%2F..%2Fetc%2Fx.sh" becomes "....etcx.sh". CR, LF and NUL are
// dropped as well. If any escape is malformed, as "%zz" is, nothing is decoded, and "%E9" stays as
// written.
TEST_F(CTransferItemTest, FileNameAndExtensionComeFromTheLastSegmentOfTheLink)
{
    struct Case
    {
        const char* link;
        const char* fileName;
        const char* extension;
    } const cases[] = {
        {"http://127.0.0.1:1/h/a/b.mp3?x=1", "b.mp3", ".mp3"},
        {"http://127.0.0.1:1/h/a/readme", "readme", ""},
        {"http://127.0.0.1:1/h/a/archive.tar.gz", "archive.tar.gz", ".gz"},
        {"plain.ogg", "plain.ogg", ".ogg"},
        // Escapes are decoded, then the name is made safe.
        {"http://127.0.0.1:1/h/a/ep%20one.mp3#t=10", "ep one.mp3", ".mp3"},
        {"http://127.0.0.1:1/h/caf%c3%a9.ogg?next=/x/y.mp3", "caf\xC3\xA9.ogg", ".ogg"},
        {"http://127.0.0.1:1/h/..%2F..%2Fetc%2Fx.sh", "....etcx.sh", ".sh"},
        {"http://127.0.0.1:1/h/two%0D%0Alines%00.mp3", "twolines.mp3", ".mp3"},
        {"http://127.0.0.1:1/h/half%E9%zz.mp3", "half%E9%zz.mp3", ".mp3"},
    };
    for (const Case& c : cases)
    {
        const CTransferItem item = Item(c.link);
        EXPECT_STREQ(c.fileName, item.GetFileName().GetString()) << c.link;
        EXPECT_STREQ(c.extension, item.GetExtension().GetString()) << c.link;
        // A newly made item starts in TransferNew with no retries, whatever its link.
        EXPECT_EQ(TransferNew, item.GetState());
        EXPECT_EQ(0, item.GetRetryCount());
    }
}

// A key is four 32-character hex digests joined by three dashes: 4 × 32 + 3 = 131. The type, the
// media and the label take no part in it, so "Label B" with other numbers gives the same key.
TEST_F(CTransferItemTest, KeyIsFourDigestsAndIgnoresTheLabel)
{
    const CTransferItem base(0, 1, "Label A", "ds", "feed", "item", "http://127.0.0.1:1/h/x.mp3");
    EXPECT_EQ(131u, base.GetKey().GetLength());
    EXPECT_EQ(base.GetKey().GetString(), std::string(CTransferItem::HexMd5("ds").GetString()) + "-" +
                                             CTransferItem::HexMd5("feed").GetString() + "-" +
                                             CTransferItem::HexMd5("item").GetString() + "-" +
                                             CTransferItem::HexMd5("http://127.0.0.1:1/h/x.mp3").GetString());
    EXPECT_STREQ(base.GetKey().GetString(),
                 CTransferItem(1, 2, "Label B", "ds", "feed", "item", "http://127.0.0.1:1/h/x.mp3")
                     .GetKey()
                     .GetString());
    const CTransferItem others[] = {
        {0, 1, "Label A", "ds2", "feed", "item", "http://127.0.0.1:1/h/x.mp3"},
        {0, 1, "Label A", "ds", "feed2", "item", "http://127.0.0.1:1/h/x.mp3"},
        {0, 1, "Label A", "ds", "feed", "item2", "http://127.0.0.1:1/h/x.mp3"},
        {0, 1, "Label A", "ds", "feed", "item", "http://127.0.0.1:1/h/y.mp3"},
        // The texts are digested one by one: moving a "-" between them changes the key.
        {0, 1, "Label A", "ds-feed", "", "item", "http://127.0.0.1:1/h/x.mp3"},
    };
    for (const CTransferItem& other : others)
        EXPECT_FALSE(base.GetKey().Equals(other.GetKey())) << other.GetDs().GetString();
}

// Each row lists one state value from 0 to 9. States 1 to 3 are in progress, 4 and 6 are finished,
// and 9 answers false to all three predicates.
TEST_F(CTransferItemTest, PredicatesFollowTheState)
{
    // state: in progress, can start, finished
    const bool table[10][3] = {{false, true, false}, {true, false, false}, {true, false, false},
                               {true, false, false}, {false, true, true},  {false, true, false},
                               {false, true, true},  {false, true, false}, {false, true, false},
                               {false, false, false}};
    CTransferItem item = Item("http://127.0.0.1:1/h/x.mp3");
    for (int state = 0; state < 10; ++state)
    {
        // Only one item is used, so each SetState replaces the previous state before its row is
        // checked.
        item.SetState(state);
        EXPECT_EQ(table[state][0], item.IsInProgress()) << state;
        EXPECT_EQ(table[state][1], item.CanStart()) << state;
        EXPECT_EQ(table[state][2], item.IsFinished()) << state;
    }
}

// The query and the escaped name in the link play no part: the local name is the digest of the
// whole link plus ".torrent".
TEST_F(CTransferItemTest, TorrentLocalNameIsTheLinkDigestInTheTorrentFolder)
{
    CTransferItem item =
        Item("http://127.0.0.1:1/h/some/Name%20With.torrent?a=b", CTransferItem::kTypeTorrent);
    item.SetExpectedSize(10); // known: no header request
    ASSERT_TRUE(item.MakeLocalPath());
    const std::string expected = std::string(CTransferItem::HexMd5(item.GetLink()).GetString()) + ".torrent";
    EXPECT_STREQ(expected.c_str(), item.GetLocalFile().GetFileName());
    CUtf8String folder;
    ASSERT_TRUE(item.GetLocalFile().GetDirectory(folder));
    EXPECT_TRUE(CDiskFile::IsDirectoryPath(folder.GetString()));
    // The torrent folder is compared with the trailing "/" the directory part carries.
    EXPECT_EQ(folder.GetString(),
              std::string(GetConfig()->GetTorrentFolderPath().GetPath().GetString()) + "/");
}

// The same "show.mp3" from two feeds keeps its file name. The full paths still differ, so the two
// files sit in different folders and neither overwrites the other.
TEST_F(CTransferItemTest, SameFileNameFromTwoFeedsGetsTwoTemporaryFiles)
{
    CTransferItem first = Item("http://127.0.0.1:1/h/show.mp3", 0, "http://one/rss");
    CTransferItem second = Item("http://127.0.0.1:1/h/show.mp3", 0, "http://two/rss");
    first.SetExpectedSize(1);
    second.SetExpectedSize(1);
    ASSERT_TRUE(first.MakeLocalPath());
    ASSERT_TRUE(second.MakeLocalPath());
    EXPECT_STREQ("show.mp3", first.GetLocalFile().GetFileName());
    EXPECT_STREQ("show.mp3", second.GetLocalFile().GetFileName());
    EXPECT_FALSE(first.GetLocalFile().GetPath().Equals(second.GetLocalFile().GetPath()));
}

TEST_F(CTransferItemTest, HeaderRequestOnlyWhileTheSizeIsUnknown)
{
    HttpTestServer server;
    server.Get("/a.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(1234, 'x'), "audio/mpeg");
    });
    // The size is not set here, so the first MakeLocalPath must ask the server for it.
    CTransferItem item = Item(server.Url("/a.mp3").c_str());
    ASSERT_TRUE(item.MakeLocalPath());
    EXPECT_EQ(1234, item.GetExpectedSize());
    EXPECT_EQ(1u, server.HitCount("/a.mp3"));
    // Once the size is known, a second MakeLocalPath adds no request: the hit count stays at 1.
    ASSERT_TRUE(item.MakeLocalPath());
    EXPECT_EQ(1u, server.HitCount("/a.mp3"));

    ASSERT_TRUE(item.Download());
    EXPECT_EQ(TransferDownloaded, item.GetState());
    EXPECT_EQ(1234, item.GetLocalFileSize());
    EXPECT_STREQ("a.mp3", item.GetLocalFileName());
}

// Sizes above 4 GB are whole 64-bit numbers from the header text to the item.
TEST_F(CTransferItemTest, ContentLengthOfTheLastResponseIsKeptWholeAboveFourGigabytes)
{
    // Each header text can hold several responses, one after another. Only the Content-Length of
    // the last one counts. The name is matched without regard to case, and the space after the
    // colon is optional. If the last response has no number, the result is -1, even though an
    // earlier response had 12. A non-numeric value or empty input also gives -1.
    const struct
    {
        const char* headers;
        std::int64_t length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5368709120\r\n\r\n", 5368709120LL},
        {"HTTP/1.1 200 OK\r\ncontent-length:4294967296\r\n", 4294967296LL},
        {"HTTP/1.1 302 Found\r\nContent-Length: 12\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4294967297\r\n",
         4294967297LL},
        {"HTTP/1.1 302 Found\r\nContent-Length: 12\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: none\r\n", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.length, CTransferItem::ParseContentLength(c.headers)) << c.headers;

    // 5368709120 is larger than 2^32, so a 32-bit size anywhere between the header and
    // GetExpectedSize would lose it.
    HttpTestServer server;
    server.Get("/big.mp4", [](const httplib::Request&, httplib::Response& response) {
        // Only the headers are asked for: the provider never runs.
        response.set_content_provider(5368709120ULL, "video/mp4",
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    CTransferItem item = Item(server.Url("/big.mp4").c_str());
    ASSERT_TRUE(item.MakeLocalPath());
    EXPECT_EQ(5368709120LL, item.GetExpectedSize());
}

TEST_F(CTransferItemTest, FailedHeaderRequestOrTransferMarksTheItemFailed)
{
    HttpTestServer server;
    server.Get("/gone.mp3", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    // With the size unknown, the 404 comes back from the header request, so MakeLocalPath itself
    // fails.
    CTransferItem unknownSize = Item(server.Url("/gone.mp3").c_str());
    EXPECT_FALSE(unknownSize.MakeLocalPath());
    EXPECT_EQ(TransferFailed, unknownSize.GetState());
    EXPECT_STREQ("The server answered with status 404 Not Found", unknownSize.GetStatusText().GetString());

    // With the size set, MakeLocalPath makes no request and succeeds, so the 404 only shows up in
    // Download.
    CTransferItem knownSize = Item(server.Url("/gone.mp3").c_str());
    knownSize.SetExpectedSize(5);
    ASSERT_TRUE(knownSize.MakeLocalPath());
    EXPECT_FALSE(knownSize.Download());
    EXPECT_EQ(TransferFailed, knownSize.GetState());
    EXPECT_STREQ("The server answered with status 404 Not Found", knownSize.GetStatusText().GetString());
    // The error page never becomes the file.
    EXPECT_EQ(nullptr, knownSize.GetLocalFileName());
}

TEST_F(CTransferItemTest, ListItemDataTakesText2First)
{
    // The constructor's first argument becomes text 2 and its second becomes text 1; the rest go
    // in order.
    const CListItemData data("two", "one", "three", "four", 7, -2);
    EXPECT_STREQ("one", data.GetText1().GetString());
    EXPECT_STREQ("two", data.GetText2().GetString());
    EXPECT_STREQ("three", data.GetText3().GetString());
    EXPECT_STREQ("four", data.GetText4().GetString());
    EXPECT_EQ(7, data.GetValue1());
    EXPECT_EQ(-2, data.GetValue2());
}

} // namespace
