/*
 * Tests the media-type helpers. These are the case-insensitive predicates that classify a type
 * string, URL or file name; the mapping from a file extension to a MIME type; the reading of
 * Content-Type out of raw response headers; and IsTorrentResource, which asks a local HTTP server
 * for the type when the name suggests a torrent. The last two tests use a fixture that sets up the
 * XML platform and points the documents folder at a temporary directory through an environment
 * variable. The fixture also deletes the configuration after each test.
 */
#include "web/MediaTypes.h"

#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using quenlark::test::HttpTestServer;
using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

// Copies by explicit length into a std::string so gtest can compare and print the result.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// One row of expected answers per input, in the order the seven predicates are called below.
struct PredicateCase
{
    const char* text;
    bool audioType;
    bool videoType;
    bool otherMedia;
    bool torrentType;
    bool streamOrFlash;
    bool mediaFile;
    bool audioFile;
};

TEST(MediaTypesTest, PredicatesIgnoreCaseAndTestPrefixesOrSuffixes)
{
    // Types count by their start, so x-audio/ and x-video/ count like audio/ and video/ in any
    // case. Names and URLs count by their ending, so .Mp3 and .SWF match while a path merely
    // ending in mp3 without a dot does not. Some rows overlap: the BitTorrent type is both other
    // media and torrent, a .swf URL is both stream-or-Flash and a media file, and UNKNOWN counts
    // as other media.
    const PredicateCase cases[] = {
        // text; audio type, video type, other media, torrent type, stream or Flash, media file, audio file
        {"Audio/MPEG", true, false, false, false, false, false, false},
        {"x-audio/wav", true, false, false, false, false, false, false},
        {"x-video/x-flv", false, true, false, false, false, false, false},
        {"VIDEO/mp4", false, true, false, false, false, false, false},
        {"application/ogg", false, false, true, false, false, false, false},
        {"UNKNOWN", false, false, true, false, false, false, false},
        {"application/x-shockwave-flash", false, false, false, false, true, false, false},
        {"application/x-bittorrent", false, false, true, true, false, false, false},
        {"http://host/Show.TORRENT", false, false, false, true, false, false, false},
        {"RTSP://host/live", false, false, false, false, true, false, false},
        {"mms://host/live", false, false, false, false, true, false, false},
        {"http://host/intro.SWF", false, false, false, false, true, true, false},
        {"http://host/episode.Mp3", false, false, false, false, false, true, true},
        {"song.midi", false, false, false, false, false, true, true},
        {"clip.mkv", false, false, false, false, false, true, false},
        {"talk.m4v", false, false, false, false, false, true, false},
        {"http://host/mp3", false, false, false, false, false, false, false},
        {"text/html", false, false, false, false, false, false, false},
        {"", false, false, false, false, false, false, false},
    };
    for (const PredicateCase& c : cases)
    {
        // Tags every failure in this iteration with the input, since the seven checks share one
        // row.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.audioType, IsAudioType(c.text));
        EXPECT_EQ(c.videoType, IsVideoType(c.text));
        EXPECT_EQ(c.otherMedia, IsOtherMediaType(c.text));
        EXPECT_EQ(c.torrentType, IsTorrentType(c.text));
        EXPECT_EQ(c.streamOrFlash, IsStreamOrFlash(c.text));
        EXPECT_EQ(c.mediaFile, IsMediaFile(c.text));
        EXPECT_EQ(c.audioFile, IsAudioFile(c.text));
    }
}

TEST(MediaTypesTest, MimeTypeFromExtensionTakesTheFirstMatchingRule)
{
    // The extension matches in any case and needs no base name, as .m4a shows; .mkv maps to a
    // video type while .mka maps to an audio one. x-audio/wav falls through to unknown although
    // IsAudioType accepts it, and so does intro.swf although IsMediaFile accepts it.
    const struct
    {
        const char* name;
        const char* type;
    } cases[] = {
        {"Movie.MKV", "video/x-msvideo"},
        {"track.mka", "audio/ms-audio"},
        {"episode.mp3", "audio/mpeg"},
        {".m4a", "audio/mpeg"},
        {"stream.ram", "audio/x-realaudio"},
        {"tune.mid", "audio/midi"},
        {"sound.aiff", "audio/x-aiff"},
        {"sound.wav", "audio/x-wav"},
        {"show.wmv", "video/ms-video"},
        {"show.mpe", "video/mpeg"},
        {"show.qt", "video/quicktime"},
        {"show.rm", "video/x-realmedia"},
        {"show.divx", "video/x-msvideo"},
        // No rule matches: an audio or video type stays (lower-cased), anything else is unknown.
        {"Audio/X-Custom", "audio/x-custom"},
        {"video/webm", "video/webm"},
        {"x-audio/wav", "application/unknown"},
        {"readme.txt", "application/unknown"},
        {"intro.swf", "application/unknown"},
        {"", "application/unknown"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.type, S(MimeTypeFromExtension(c.name))) << c.name;
    }
}

TEST(MediaTypesTest, ContentTypeComesFromTheLastResponseOnly)
{
    // Only the block after the last status line counts. Spaces before the colon and around the
    // value are dropped, and the value is lower-cased, charset included. When the final response
    // has no Content-Type the result is empty, and empty headers give an empty result too.
    const struct
    {
        const char* headers;
        const char* type;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: Application/X-BitTorrent\r\n\r\n", "application/x-bittorrent"},
        {"HTTP/1.1 200 OK\r\nContent-Type : text/xml; charset=UTF-8 \r\n\r\n", "text/xml; charset=utf-8"},
        // A header whose name merely contains the word does not count.
        {"HTTP/1.1 200 OK\r\nX-Content-Type-Options: nosniff\r\nContent-Type: text/plain\r\n\r\n",
         "text/plain"},
        // Redirect chain: the redirect's own type describes nothing.
        {"HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nLocation: /b\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n",
         "application/rss+xml"},
        {"HTTP/1.1 302 Found\r\nContent-Type: text/xml\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n",
         ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.type, S(GetResponseContentType(c.headers))) << c.headers;
    }
}

class TorrentResourceTest : public ::testing::Test
{
protected:
    // Each test ends by deleting the configuration so none of it carries over into the next test.
    void TearDown() override { DeleteConfig(); }

    CXercesPlatformGuard m_guard;
    TempDir m_dir;
    // Declared after m_dir because its initializer reads m_dir.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    HttpTestServer m_server;
};

TEST_F(TorrentResourceTest, AsksTheServerForTheDeclaredType)
{
    // The four routes are a real torrent type, an HTML page behind a torrent name, a redirect
    // whose own HTML type must not count, and a 404 whose body claims the torrent type but must
    // not count either.
    m_server.ServeText("/show.torrent", "d4:infoe", "application/x-bittorrent");
    m_server.ServeText("/page.torrent", "<html></html>", "text/html");
    m_server.Get("/moved.torrent", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>moved</html>", "text/html");
        response.set_redirect("/show.torrent");
    });
    m_server.Get("/gone.torrent", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("d4:infoe", "application/x-bittorrent");
    });

    const std::string url = m_server.Url("/page.torrent");
    // IsTorrentType decides from the .torrent ending alone, so even the HTML page passes it
    // without the server seeing a request.
    EXPECT_TRUE(IsTorrentType(url.c_str()));
    EXPECT_EQ(0u, m_server.Hits().size()) << "the name alone needs no request";

    EXPECT_TRUE(IsTorrentResource(m_server.Url("/show.torrent").c_str()));
    EXPECT_FALSE(IsTorrentResource(url.c_str()));
    // The redirect is followed and the target's type decides the result.
    EXPECT_TRUE(IsTorrentResource(m_server.Url("/moved.torrent").c_str()));
    EXPECT_FALSE(IsTorrentResource(m_server.Url("/gone.torrent").c_str()));
    // The type is asked for with HEAD, so no body is downloaded.
    EXPECT_EQ("HEAD", m_server.HitsFor("/show.torrent").at(0).method);
}

TEST_F(TorrentResourceTest, NamesWithoutTheExtensionAreNeverFetched)
{
    // Every path answers with the torrent type, so a false result can only mean that no request
    // was made.
    m_server.SetFallback([](const httplib::Request&, httplib::Response& response) {
        response.set_content("d4:infoe", "application/x-bittorrent");
    });
    for (const std::string path : {"/show.bin", "/torrent", "/show-torrent"})
    {
        EXPECT_FALSE(IsTorrentResource(m_server.Url(path).c_str())) << path;
    }
    // A name that is only the extension has it at the first character and is refused without
    // asking.
    EXPECT_FALSE(IsTorrentResource(".torrent"));
    // The extension anywhere after the first character is enough to ask.
    EXPECT_TRUE(IsTorrentResource(m_server.Url("/show.torrent.txt").c_str()));
    // One hit in total, because only show.torrent.txt was fetched.
    EXPECT_EQ(1u, m_server.Hits().size());
}

} // namespace
