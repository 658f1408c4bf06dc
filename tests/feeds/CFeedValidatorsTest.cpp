/*
 * Checks how feed validators are read from raw response headers and how they are kept per feed.
 * The first test feeds in header blocks that may hold several responses after redirects. It
 * expects only the last response's ETag, Last-Modified and status. The second test saves
 * validators for two feeds of one list and loads them back. It turns them into conditional request
 * lines and checks that saving an empty set removes that feed's stored entry.
 */
#include "feeds/CFeedValidators.h"

#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

TEST(CFeedValidatorsTest, TheLastResponsesValidatorsAreTakenAndNothingThatCouldStartAHeader)
{
    // Each case pairs a raw header block with the status, ETag and Last-Modified expected from it;
    // an empty expected string means the header must not be taken.
    const struct
    {
        const char* headers;
        long status;
        const char* etag;
        const char* lastModified;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nETag: \"a1\"\r\nLast-Modified: Sat, 12 Dec 2026 10:00:00 GMT\r\n\r\n", 200,
         "\"a1\"", "Sat, 12 Dec 2026 10:00:00 GMT"},
        // A redirect's own validators belong to the redirect, not to the feed.
        {"HTTP/1.1 301 Moved\r\nETag: \"moved\"\r\nLocation: /b\r\n\r\nHTTP/1.1 304 Not Modified\r\netag:  "
         "W/\"b2\" "
         "\r\n\r\n",
         304, "W/\"b2\"", ""},
        {"HTTP/1.1 200 OK\r\nETag: \"bad\x01value\"\r\n\r\n", 200, "", ""},
        {"HTTP/1.1 200 OK\r\nETagX: \"no\"\r\nContent-Type: text/xml\r\n\r\n", 200, "", ""},
        {"", 0, "", ""},
    };
    // Across the cases, a lookup starts over at each status line, so the redirect's own ETag is
    // dropped. The final 304's lower-case etag is taken with its surrounding spaces trimmed. A
    // value holding a control byte is rejected. A name that only begins with ETag does not match,
    // and empty input gives status 0.
    for (const auto& test : cases)
    {
        const CFeedValidators validators = CFeedValidators::FromHeaders(test.headers);
        EXPECT_STREQ(validators.etag.GetString(), test.etag) << test.headers;
        EXPECT_STREQ(validators.lastModified.GetString(), test.lastModified) << test.headers;
        EXPECT_EQ(CFeedValidators::LastStatus(test.headers), test.status) << test.headers;
    }
}

TEST(CFeedValidatorsTest, StoredBesideTheListOneFilePerFeedAndRemovedWhenEmpty)
{
    TempDir dir;
    // The documents folder is pointed into the temporary directory, and the old config is deleted
    // before GetConfig, so the fresh config and its subscription folder are created there.
    ScopedEnv documents("QUENLARK_DOCUMENTS_DIR", dir.File("Documents"));
    DeleteConfig();
    ASSERT_NE(GetConfig(), nullptr);
    CFeedValidators validators;
    validators.etag = "\"x\"";
    validators.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    ASSERT_TRUE(validators.Save("news.mdb", "http://a.example/feed"));
    CFeedValidators other;
    other.lastModified = "Sun, 13 Dec 2026 10:00:00 GMT";
    ASSERT_TRUE(other.Save("news.mdb", "http://b.example/feed"));

    const std::string folder = CFeedValidators::FolderOf("news.mdb").GetString();
    // The validators folder's parent must be the subscription folder, which puts the stored
    // validators beside the list they belong to.
    EXPECT_EQ(std::filesystem::path(folder).parent_path().string(),
              GetConfig()->GetSubscriptionFolder().GetPath().GetString());
    const CFeedValidators loaded = CFeedValidators::Load("news.mdb", "http://a.example/feed");
    EXPECT_STREQ(loaded.etag.GetString(), "\"x\"");
    EXPECT_STREQ(loaded.lastModified.GetString(), "Sat, 12 Dec 2026 10:00:00 GMT");
    // Request lines follow a fixed order, If-None-Match before If-Modified-Since, and a validator
    // that is empty yields no line.
    const std::vector<CUtf8String> lines = loaded.RequestHeaders();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].GetString(), "If-None-Match: \"x\"");
    EXPECT_STREQ(lines[1].GetString(), "If-Modified-Since: Sat, 12 Dec 2026 10:00:00 GMT");
    const CFeedValidators dateOnly = CFeedValidators::Load("news.mdb", "http://b.example/feed");
    EXPECT_TRUE(dateOnly.etag.IsEmpty());
    EXPECT_EQ(dateOnly.RequestHeaders().size(), 1u);
    EXPECT_TRUE(CFeedValidators::Load("other.mdb", "http://a.example/feed").IsEmpty()) << "lists apart";

    // Saving an empty set removes the first feed's entry, so the folder holds exactly one entry,
    // the second feed's.
    ASSERT_TRUE(CFeedValidators().Save("news.mdb", "http://a.example/feed"));
    EXPECT_TRUE(CFeedValidators::Load("news.mdb", "http://a.example/feed").IsEmpty());
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // Dropping the config here keeps later tests from reusing one whose folders lie in a directory
    // that is about to be removed.
    DeleteConfig();
}
