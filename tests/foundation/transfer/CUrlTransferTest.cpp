/*
 * Drives CUrlTransfer against local test servers to pin down how it fetches: files written through
 * CDiskFile, text fetched into CUtf8String, HEAD requests, form posts, proxies, cookies, redirects
 * and TLS checks. Partial downloads run through many of the tests. An interrupted transfer keeps
 * its bytes beside a marker file named with kResumeMarkerSuffix that holds the URL, and the next
 * Download of that URL to the same path resumes with a Range request. A file without a matching
 * marker is replaced whole and left untouched if the replacement fails. Each test owns an
 * HttpTestServer and a TempDir, and inspects the server's recorded hits to see what was actually
 * sent.
 */
#include "foundation/transfer/CUrlTransfer.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/transfer/CUrlDownloadJob.h"
#include "tests/support/HttpTestProxy.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using quenlark::test::HttpHit;
using quenlark::test::HttpTestProxy;
using quenlark::test::HttpTestServer;
using quenlark::test::ReadFileText;
using quenlark::test::SmallTmpfs;
using quenlark::test::SmtpTestServer;
using quenlark::test::TempDir;

// Copies by length so the comparison sees exactly the bytes held.
std::string S(const CUtf8String& text)
{
    return std::string(text.GetString(), text.GetLength());
}

// Compares file contents without printing megabytes on a mismatch.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // Finds the first differing offset; when one string is a prefix of the other, this is the
    // shorter size.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
}

// Bytes whose every offset differs from its neighbours', so a misplaced range shows.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('!' + (i * 7) % 89);
    return bytes;
}

// Each test gets its own server and temporary directory, both destroyed when the test ends.
class CUrlTransferTest : public ::testing::Test
{
protected:
    // Path of the marker file that records which URL a partial file belongs to.
    std::string Marker(const std::string& path) const { return path + CUrlTransfer::kResumeMarkerSuffix; }

    // Serves `body` at `path`; while `m_interrupt` is set, the next request gets only the first
    // `sent` bytes of it before the connection drops. A server that does not honour ranges sends the
    // body chunked, without a length, so no range can be applied to it.
    void ServeInterruptible(const std::string& path, const std::string& body, std::size_t sent,
                            bool honourRange)
    {
        m_server.Get(path,
                     [this, body, sent, honourRange](const httplib::Request&, httplib::Response& response) {
                         // exchange(false) clears the flag as it reads it, so exactly one request
                         // is cut short and the next one is served whole.
                         if (m_interrupt.exchange(false))
                         {
                             // Announces the full length but writes only `sent` bytes and returns
                             // false, so the server drops the connection mid-body and the client
                             // sees a short transfer.
                             response.set_content_provider(
                                 body.size(), "application/octet-stream",
                                 [body, sent](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(body.data(), sent);
                                     return false;
                                 });
                             return;
                         }
                         if (honourRange)
                         {
                             // Served with set_content, the body can be answered as a range, which
                             // the resume test sees as a 206.
                             response.set_content(body, "application/octet-stream");
                             return;
                         }
                         // Chunked and without a length, the answer cannot be sliced, so every
                         // request gets the whole body with status 200, even one asking for a
                         // range.
                         response.status = 200;
                         response.set_chunked_content_provider("application/octet-stream",
                                                               [body](std::size_t, httplib::DataSink& sink) {
                                                                   sink.write(body.data(), body.size());
                                                                   sink.done();
                                                                   return true;
                                                               });
                     });
    }

    HttpTestServer m_server;
    TempDir m_dir;
    // Atomic because the handler runs on a server thread while the test sets the flag.
    std::atomic<bool> m_interrupt{false};
};

TEST_F(CUrlTransferTest, DownloadWritesTheBodyToTheFile)
{
    const std::string body = Pattern(5000);
    m_server.Get("/feed.xml", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Feed", "yes");
        response.set_content(body, "application/rss+xml");
    });
    const std::string path = m_dir.File("feed.xml");
    CDiskFile target(path.c_str());
    CUrlTransfer transfer(m_server.Url("/feed.xml").c_str());

    // Download writes into the CDiskFile target; the error text is streamed only when the
    // assertion fails.
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    EXPECT_TRUE(SameBytes(ReadFileText(path), body));
    // A completed download leaves no resume marker behind.
    EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
    EXPECT_EQ(transfer.GetResponseCode(), 200);
    EXPECT_EQ(transfer.GetLastError(), 0);
    // GetHeaders returns the raw response header block, so a single header line can be searched
    // for as text.
    EXPECT_NE(S(transfer.GetHeaders()).find("X-Feed: yes"), std::string::npos);
    // No redirect happened, so the effective URL is the one requested.
    EXPECT_EQ(S(transfer.GetEffectiveUrl()), m_server.Url("/feed.xml"));
    const std::vector<HttpHit> hits = m_server.HitsFor("/feed.xml");
    ASSERT_EQ(hits.size(), 1u);
    // The transfer sends its own fixed User-Agent string.
    EXPECT_EQ(hits[0].Header("User-Agent"),
              "Mozilla/4.0 (compatible; Quenlark RSS reader/podcaster +https://quenlark.example/)");
    // A fresh file needs no resume, so no Range header is sent.
    EXPECT_FALSE(hits[0].HasHeader("Range"));
}

TEST_F(CUrlTransferTest, ExtraRequestHeadersAreSentAndNoneCanSmuggleAnotherLine)
{
    m_server.ServeText("/feed.xml", "<rss/>", "application/rss+xml");
    CDiskFile target(m_dir.File("feed.xml").c_str());
    CUrlTransfer transfer(m_server.Url("/feed.xml").c_str());
    // The second entry embeds a CRLF and the third is empty. The CRLF entry is dropped entirely,
    // not cut at the line break, and only the first entry reaches the server.
    transfer.SetRequestHeaders({"If-None-Match: \"a\"", "X-One: 1\r\nX-Smuggled: 1", ""});
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    // Setting an empty list clears the headers the previous request on this handle carried.
    transfer.SetRequestHeaders({});
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    const std::vector<HttpHit> hits = m_server.HitsFor("/feed.xml");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Header("If-None-Match"), "\"a\"");
    EXPECT_FALSE(hits[0].HasHeader("X-One"));
    EXPECT_FALSE(hits[0].HasHeader("X-Smuggled"));
    EXPECT_FALSE(hits[1].HasHeader("If-None-Match")) << "an empty list removes them";
}

TEST_F(CUrlTransferTest, ADownloadJobDownloadsWhenRun)
{
    m_server.ServeText("/job.txt", "job content");
    const std::string path = m_dir.File("job.txt");
    // Constructing the job fetches nothing; the file appears only after Run.
    CUrlDownloadJob job(m_server.Url("/job.txt").c_str(), path.c_str());
    EXPECT_FALSE(CDiskFile::FileExists(path.c_str()));
    job.Run();
    EXPECT_TRUE(job.Succeeded());
    EXPECT_EQ(ReadFileText(path), "job content");

    CUrlDownloadJob missing(m_server.Url("/absent").c_str(), m_dir.File("absent").c_str());
    missing.Run();
    EXPECT_FALSE(missing.Succeeded());
    // A failed job still exposes its transfer, whose response code shows why it failed.
    EXPECT_EQ(missing.GetTransfer().GetResponseCode(), 404);
}

TEST_F(CUrlTransferTest, ResumesAnInterruptedDownloadOfTheSameUrl)
{
    const std::string body = Pattern(200000);
    // The first request is cut after 70000 of the 200000 bytes; the server honours ranges for the
    // retry.
    ServeInterruptible("/episode.mp3", body, 70000, /*honourRange=*/true);
    const std::string path = m_dir.File("episode.mp3");
    const std::string url = m_server.Url("/episode.mp3");

    m_interrupt = true;
    {
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(url.c_str());
        EXPECT_FALSE(transfer.Download(target));
        EXPECT_NE(transfer.GetLastError(), 0);
    }
    // The test does not assume all 70000 sent bytes arrived; it checks only that what was kept is
    // a prefix of the body.
    const std::string partial = ReadFileText(path);
    ASSERT_FALSE(partial.empty());
    ASSERT_TRUE(SameBytes(partial, body.substr(0, partial.size())));
    // The marker holds exactly the URL the part came from.
    EXPECT_EQ(ReadFileText(Marker(path)), url);

    CDiskFile target(path.c_str());
    CUrlTransfer transfer(url.c_str());
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    EXPECT_TRUE(SameBytes(ReadFileText(path), body));
    // 206 shows that the second request was answered as a range continuation, not with a full
    // body.
    EXPECT_EQ(transfer.GetResponseCode(), 206);
    EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
    const std::vector<HttpHit> hits = m_server.HitsFor("/episode.mp3");
    ASSERT_EQ(hits.size(), 2u);
    // The range starts exactly at the length of the kept part, e.g. "bytes=70000-" if all 70000
    // sent bytes were written.
    EXPECT_EQ(hits[1].Header("Range"), "bytes=" + std::to_string(partial.size()) + "-");
}

TEST_F(CUrlTransferTest, AServerIgnoringTheRangeMakesTheFileStartAgain)
{
    const std::string body = Pattern(200000);
    // Here the retry gets a chunked 200 answer that ignores the Range header.
    ServeInterruptible("/episode.mp3", body, 70000, /*honourRange=*/false);
    const std::string path = m_dir.File("episode.mp3");
    const std::string url = m_server.Url("/episode.mp3");
    m_interrupt = true;
    {
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(url.c_str());
        EXPECT_FALSE(transfer.Download(target));
    }
    // A part was kept, so the next download has something to try to resume.
    ASSERT_GT(CDiskFile::GetFileSizeOfPath(path.c_str()), 0);

    CDiskFile target(path.c_str());
    CUrlTransfer transfer(url.c_str());
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    EXPECT_TRUE(SameBytes(ReadFileText(path), body)); // never the old bytes followed by the whole body
    EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
    const std::vector<HttpHit> hits = m_server.HitsFor("/episode.mp3");
    // Three requests: the cut first one, the ranged retry answered with a whole body, and a
    // request without a range that starts the file again.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_TRUE(hits[1].HasHeader("Range"));
    EXPECT_FALSE(hits[2].HasHeader("Range"));
}

TEST_F(CUrlTransferTest, AFileThatIsNotThisTransfersPartIsReplacedNotResumed)
{
    const std::string body = Pattern(3000);
    m_server.ServeText("/file.bin", body, "application/octet-stream");
    const std::string url = m_server.Url("/file.bin");
    // Two ways a file can be unrelated to this URL: it has no marker, or its marker names another
    // URL.
    const struct
    {
        const char* name;
        const char* marker; // null: no marker at all
    } cases[] = {
        {"no-marker.bin", nullptr},
        {"other-url.bin", "http://127.0.0.1:1/another.bin"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Old content that the transfer must not take as the start of the body.
        const std::string path = m_dir.Write(c.name, "OLD CONTENT THAT IS NOT PART OF THE FILE");
        if (c.marker)
            m_dir.Write(std::string(c.name) + CUrlTransfer::kResumeMarkerSuffix, c.marker);
        // Clears the recorded hits so each row counts only its own requests.
        m_server.ClearHits();

        CDiskFile target(path.c_str());
        CUrlTransfer transfer(url.c_str());
        ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
        EXPECT_TRUE(SameBytes(ReadFileText(path), body));
        EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
        const std::vector<HttpHit> hits = m_server.HitsFor("/file.bin");
        ASSERT_EQ(hits.size(), 1u);
        // An unrelated file is fetched from the start, never with a Range header.
        EXPECT_FALSE(hits[0].HasHeader("Range"));
    }
}

// A file that is no part of this transfer is a whole one: whatever ends its replacement early (a
// time-out, a connection cut, a size bound) leaves it as it was, with nothing beside it.
TEST_F(CUrlTransferTest, AReplacementThatFailsLeavesTheOldFileAsItWas)
{
    const std::string body = Pattern(4000);
    // Sends 10 bytes, then stalls 2.5 seconds before dropping, longer than the 1-second timeout of
    // its row.
    m_server.Get("/stalls", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(body.size(), "application/octet-stream",
                                      [&body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(body.data(), 10);
                                          std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                                          return false;
                                      });
    });
    // Sends 10 of the 4000 announced bytes and drops the connection.
    m_server.Get("/cut", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(body.size(), "application/octet-stream",
                                      [&body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(body.data(), 10);
                                          return false;
                                      });
    });
    m_server.Get("/whole", [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    // Each row ends the replacement in a different way and expects its libcurl code; a row that
    // tests one bound passes 0 for the other.
    const struct
    {
        const char* path;
        int timeout;
        std::int64_t maxSize;
        CURLcode code;
    } cases[] = {
        {"/stalls", 1, 0, CURLE_OPERATION_TIMEDOUT},
        {"/cut", 0, 0, CURLE_PARTIAL_FILE},
        {"/whole", 0, 1000, CURLE_FILESIZE_EXCEEDED},
    };
    const std::string old = "THE OLD FILE, WHOLE";
    const std::string path = m_dir.Write("file.bin", old);
    ::chmod(path.c_str(), 0600);
    // Lists every entry of the temporary directory, so any leftover part or marker file would show
    // up.
    const auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            found.push_back(entry.path().filename().string());
        return found;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(m_server.Url(c.path).c_str());
        // SetTimeouts succeeds because no earlier failure on this fresh transfer blocks the
        // setters.
        ASSERT_TRUE(transfer.SetTimeouts(c.timeout));
        transfer.SetMaxFileSize(c.maxSize);
        EXPECT_FALSE(transfer.Download(target));
        EXPECT_EQ(transfer.GetLastError(), c.code) << S(transfer.GetErrorText());
        // The old file's bytes are untouched after each failed replacement.
        EXPECT_EQ(ReadFileText(path), old);
        // Only file.bin remains: no temporary file or marker is left beside it.
        EXPECT_EQ(names(), std::vector<std::string>{"file.bin"});
    }

    CDiskFile target(path.c_str());
    CUrlTransfer transfer(m_server.Url("/whole").c_str());
    // A successful replacement puts the new body under the same name.
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    EXPECT_TRUE(SameBytes(ReadFileText(path), body));
    EXPECT_EQ(names(), std::vector<std::string>{"file.bin"});
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the new file keeps the old one's permissions";
}

TEST_F(CUrlTransferTest, AReplacementThatFillsTheDiskSaysSoOfTheFileAndKeepsIt)
{
    const std::string folder = m_dir.File("small");
    // A 64 KB tmpfs, too small for the 256 KB body; the test is skipped where it cannot be
    // mounted.
    SmallTmpfs disk(folder, 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    m_server.ServeText("/big.bin", Pattern(256 * 1024), "application/octet-stream");
    const std::string path = folder + "/file.bin";
    const std::string old = "THE OLD FILE, WHOLE";
    std::ofstream(path, std::ios::binary) << old;

    CDiskFile target(path.c_str());
    CUrlTransfer transfer(m_server.Url("/big.bin").c_str());
    EXPECT_FALSE(transfer.Download(target));
    EXPECT_EQ(transfer.GetLastError(), CURLE_WRITE_ERROR);
    // The error names the file and carries the system's text for a full device.
    EXPECT_EQ(S(transfer.GetErrorText()), "Could not write '" + path + "': No space left on device");
    // Running out of space during a replacement leaves the old file whole.
    EXPECT_EQ(ReadFileText(path), old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"file.bin"});
}

TEST_F(CUrlTransferTest, AnErrorStatusFailsTheDownloadAndKeepsNoErrorPage)
{
    for (int status : {401, 404, 500})
    {
        SCOPED_TRACE(status);
        m_server.Get("/missing", [status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content("<html>error page</html>", "text/html");
        });
        // fresh has never existed, while kept holds earlier content that must survive the failed
        // download.
        const std::string fresh = m_dir.File("fresh-" + std::to_string(status));
        const std::string kept = m_dir.Write("kept-" + std::to_string(status), "PREVIOUS GOOD CONTENT");
        for (const std::string& path : {fresh, kept})
        {
            CDiskFile target(path.c_str());
            CUrlTransfer transfer(m_server.Url("/missing").c_str());
            EXPECT_FALSE(transfer.Download(target));
            EXPECT_EQ(transfer.GetLastError(), CURLE_HTTP_RETURNED_ERROR);
            EXPECT_FALSE(transfer.GetErrorText().IsEmpty());
            EXPECT_EQ(transfer.GetResponseCode(), status);
            // Only a 401 counts as needing authentication.
            EXPECT_EQ(transfer.IsAuthRequired(), status == 401);
            EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
        }
        // The error page is never written: no file appears where there was none.
        EXPECT_FALSE(CDiskFile::FileExists(fresh.c_str()));
        EXPECT_EQ(ReadFileText(kept), "PREVIOUS GOOD CONTENT");
    }
}

TEST_F(CUrlTransferTest, AnAbortFlagEndsASlowDownloadPromptlyAndLeavesItMarkedPartial)
{
    using Clock = std::chrono::steady_clock;
    const std::string body = Pattern(100000);
    // Cleared later so the final download runs at full speed.
    std::atomic<bool> slow{true};
    // Set by the handler when a write fails, which is how the test learns that the client closed
    // the connection.
    std::atomic<bool> disconnected{false};
    // Declared after what its handler uses, so that its threads end first. While slow, 500 bytes
    // every 20 ms: the whole body would take four seconds.
    HttpTestServer server;
    server.Get("/slow.mp3", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            body.size(), "audio/mpeg", [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                if (slow)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::size_t piece = slow ? std::min<std::size_t>(length, 500) : length;
                // Returning true asks for the next piece; a failed write means the client is gone.
                if (!sink.write(body.data() + offset, piece))
                {
                    disconnected = true;
                    return false;
                }
                return true;
            });
    });
    const std::string path = m_dir.File("slow.mp3");
    const std::string url = server.Url("/slow.mp3");
    std::atomic<bool> abort{false};
    Clock::time_point abortedAt;
    // Waits up to about 5 seconds (1000 polls of 5 ms) for the first request, then lets 200 ms of
    // the body arrive before raising the flag.
    std::thread stopper([&] {
        for (int i = 0; i < 1000 && server.HitCount("/slow.mp3") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Taken just before the flag is set, so returnedAt - abortedAt measures how long the
        // transfer took to react.
        abortedAt = Clock::now();
        abort = true;
    });
    {
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(url.c_str());
        // The transfer watches this flag through the pointer, so the atomic must outlive it.
        transfer.SetAbortFlag(&abort);
        EXPECT_FALSE(transfer.Download(target));
        const Clock::time_point returnedAt = Clock::now();
        // Joined only after returnedAt is taken, so waiting for the thread does not count toward
        // the 1.5-second bound.
        stopper.join();
        EXPECT_LT(returnedAt - abortedAt, std::chrono::milliseconds(1500));
        EXPECT_EQ(transfer.GetLastError(), CURLE_ABORTED_BY_CALLBACK);
    }
    // The server sees the connection go.
    for (int i = 0; i < 300 && !disconnected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Polled for up to 3 seconds, since the server notices the drop only when it next writes.
    EXPECT_TRUE(disconnected);
    // What arrived is kept as a part, never as the file: the marker says so and a later download
    // continues it.
    const std::string partial = ReadFileText(path);
    ASSERT_FALSE(partial.empty());
    // Strictly shorter: the abort cut the body before it was complete.
    EXPECT_LT(partial.size(), body.size());
    EXPECT_TRUE(SameBytes(partial, body.substr(0, partial.size())));
    EXPECT_EQ(ReadFileText(Marker(path)), url);

    // A flag that is already set stops the transfer before any request is sent.
    {
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(url.c_str());
        // abort is still true here, so Download must fail without connecting.
        transfer.SetAbortFlag(&abort);
        EXPECT_FALSE(transfer.Download(target));
        EXPECT_EQ(transfer.GetLastError(), CURLE_ABORTED_BY_CALLBACK);
        // Still one hit in all: the second transfer sent no request.
        EXPECT_EQ(server.HitCount("/slow.mp3"), 1u);
        EXPECT_EQ(ReadFileText(path), partial);
    }

    // Full speed and no abort: the third transfer resumes the kept part.
    slow = false;
    abort = false;
    CDiskFile target(path.c_str());
    CUrlTransfer transfer(url.c_str());
    transfer.SetAbortFlag(&abort);
    ASSERT_TRUE(transfer.Download(target)) << S(transfer.GetErrorText());
    // 206 confirms that the completion came from a range request.
    EXPECT_EQ(transfer.GetResponseCode(), 206);
    EXPECT_TRUE(SameBytes(ReadFileText(path), body));
    EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
}

TEST_F(CUrlTransferTest, DownloadToStringReturnsBodyAndHeaders)
{
    m_server.Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Custom", "42");
        response.set_content("<html>page</html>", "text/html");
    });
    CUrlTransfer transfer(m_server.Url("/page").c_str());
    // Starts non-empty to show that DownloadToString replaces the string's content.
    CUtf8String body("stale");
    ASSERT_TRUE(transfer.DownloadToString(body)) << S(transfer.GetErrorText());
    EXPECT_EQ(S(body), "<html>page</html>");
    const std::string headers = S(transfer.GetHeaders());
    // rfind at position 0 tests that the headers begin with the status line.
    EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u) << headers;
    EXPECT_NE(headers.find("X-Custom: 42\r\n"), std::string::npos);
    EXPECT_NE(headers.find("Content-Type: text/html"), std::string::npos);

    // A second transfer on the same handle starts from fresh headers.
    ASSERT_TRUE(transfer.DownloadToString(body));
    // Equal to the first headers, so the earlier response's lines were not kept and added to.
    EXPECT_EQ(S(transfer.GetHeaders()), headers);
}

TEST_F(CUrlTransferTest, DownloadToStringStopsAtItsSizeBound)
{
    // 1 MB more than the bound, so the stop must come from the size limit.
    const std::size_t total = CUrlTransfer::kMaxBodyBytes + 1024 * 1024;
    m_server.Get("/huge", [total](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(total, "application/octet-stream",
                                      [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          // One shared 256 KB block of 'x', written at most once
                                          // per call; offset is unused because every byte is the
                                          // same.
                                          static const std::string chunk(256 * 1024, 'x');
                                          return sink.write(chunk.data(), std::min(length, chunk.size()));
                                      });
    });
    CUrlTransfer transfer(m_server.Url("/huge").c_str());
    CUtf8String body;
    EXPECT_FALSE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetLastError(), CURLE_FILESIZE_EXCEEDED);
    // The message states kMaxBodyBytes in megabytes, here 64 MB.
    EXPECT_EQ(S(transfer.GetErrorText()), "The server's answer is larger than the limit of 64 MB");
    // Whatever arrived before the stop stays within the bound.
    EXPECT_LE(body.GetLength(), CUrlTransfer::kMaxBodyBytes);
}

TEST_F(CUrlTransferTest, AFileDownloadPastItsSizeBoundIsRefusedAndNothingOfItKept)
{
    constexpr std::size_t kBound = 1024 * 1024;
    // Two routes that exceed the 1 MB bound: /endless, and /declared with a 3 MB body.
    m_server.ServeEndless("/endless", Pattern(64 * 1024));
    const std::string declared = Pattern(3 * kBound);
    m_server.ServeText("/declared", declared, "application/octet-stream");
    for (const char* route : {"/endless", "/declared"})
    {
        SCOPED_TRACE(route);
        // route + 1 skips the leading slash: "/endless" gives "boundedendless".
        const std::string path = m_dir.File(std::string("bounded") + (route + 1));
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(m_server.Url(route).c_str());
        transfer.SetMaxFileSize(kBound);
        EXPECT_FALSE(transfer.Download(target));
        EXPECT_EQ(transfer.GetLastError(), CURLE_FILESIZE_EXCEEDED);
        EXPECT_EQ(S(transfer.GetErrorText()), "The server's answer is larger than the limit of 1 MB");
        // Unlike an abort, exceeding SetMaxFileSize keeps neither the part nor a marker.
        EXPECT_FALSE(CDiskFile::FileExists(path.c_str()));
        EXPECT_FALSE(CDiskFile::FileExists(Marker(path).c_str()));
    }
}

// A length announced beforehand (a HEAD request's) bounds only an answer that states none itself.
TEST_F(CUrlTransferTest, ABodyWithoutALengthStopsAtTheAnnouncedSize)
{
    const std::string chunk = Pattern(3000);
    m_server.ServeEndless("/endless", chunk);
    const std::string longer = Pattern(8000);
    m_server.ServeText("/longer", longer, "application/octet-stream");

    const std::string endless = m_dir.File("endless.bin");
    CDiskFile target(endless.c_str());
    CUrlTransfer transfer(m_server.Url("/endless").c_str());
    // 5000 bytes announced beforehand, while the endless route keeps sending 3000-byte chunks.
    transfer.SetAnnouncedSize(5000);
    EXPECT_FALSE(transfer.Download(target));
    EXPECT_EQ(transfer.GetLastError(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(S(transfer.GetErrorText()), "The server sent more than the 5000 bytes it announced");
    // The file holds exactly the first 5000 bytes: one full 3000-byte chunk and 2000 bytes of the
    // next.
    EXPECT_TRUE(SameBytes(ReadFileText(endless), (chunk + chunk).substr(0, 5000)));
    // Unlike a SetMaxFileSize refusal, this stop keeps the part and its marker.
    EXPECT_EQ(ReadFileText(Marker(endless)), m_server.Url("/endless"));

    const std::string path = m_dir.File("longer.bin");
    CDiskFile stated(path.c_str());
    ASSERT_TRUE(transfer.SetUrl(m_server.Url("/longer").c_str(), 0));
    // The /longer answer states its own 8000-byte length, so the announced 5000 does not apply and
    // the whole body is kept.
    ASSERT_TRUE(transfer.Download(stated)) << S(transfer.GetErrorText());
    EXPECT_TRUE(SameBytes(ReadFileText(path), longer));
}

TEST_F(CUrlTransferTest, AFailedTransferSaysWhatWentWrong)
{
    // Answers no HTTP library sends, written to each connection as it opens.
    SmtpTestServer badStatus("HTTQ/9 garbage\r\n\r\nhello");
    // One header line of over 100 KB, which the transfer rejects as malformed.
    SmtpTestServer longHeader("HTTP/1.1 200 OK\r\nX-Long: " + std::string(100 * 1024, 'a') +
                              "\r\nContent-Length: 2\r\n\r\nok");
    // Announces 100 bytes but sends 5 and drops the connection.
    m_server.Get("/short", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100, "text/plain",
                                      [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write("hello", 5);
                                          return false;
                                      });
    });
    // Sends one chunk and drops the connection before the terminating chunk.
    m_server.Get("/cut-chunks", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            sink.write("hello", 5);
            return false;
        });
    });
    // Builds a local plain-HTTP URL on a raw server's port.
    const auto raw = [](const SmtpTestServer& server) {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    };
    const struct
    {
        std::string url;
        CURLcode code;
        const char* text;
    } cases[] = {
        {raw(badStatus), CURLE_WEIRD_SERVER_REPLY, "The server's answer was malformed"},
        {raw(longHeader), CURLE_WEIRD_SERVER_REPLY,
         "The server's answer was malformed: a header line is too long"},
        {m_server.Url("/short"), CURLE_PARTIAL_FILE, "The transfer ended before the whole answer arrived"},
        {m_server.Url("/cut-chunks"), CURLE_PARTIAL_FILE,
         "The transfer ended before the whole answer arrived"},
        {m_server.Url("/missing"), CURLE_HTTP_RETURNED_ERROR,
         "The server answered with status 404 Not Found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const std::string path = m_dir.File("answer.bin");
        CDiskFile target(path.c_str());
        CUrlTransfer transfer(c.url.c_str());
        EXPECT_FALSE(transfer.Download(target));
        EXPECT_EQ(transfer.GetLastError(), c.code);
        // StartsWith, because the text may add detail after the fixed part, as the long-header row
        // shows.
        EXPECT_TRUE(transfer.GetErrorText().StartsWith(c.text)) << S(transfer.GetErrorText());
        if (c.code == CURLE_HTTP_RETURNED_ERROR)
            continue; // a text transfer hands the error page to its caller
        CUtf8String body;
        // SetUrl clears the failure so the same case can be retried as a text transfer.
        ASSERT_TRUE(transfer.SetUrl(c.url.c_str(), 0));
        EXPECT_FALSE(transfer.DownloadToString(body));
        EXPECT_EQ(transfer.GetLastError(), c.code);
        EXPECT_TRUE(transfer.GetErrorText().StartsWith(c.text)) << S(transfer.GetErrorText());
    }
}

TEST_F(CUrlTransferTest, AFileThatCannotBeWrittenFailsWithTheSystemsText)
{
    m_server.ServeText("/file.bin", Pattern(1000), "application/octet-stream");
    // Every write to this device fails as on a full disk.
    const std::string path = m_dir.File("full.bin");
    // The target path is the link, and the expected error text names that path, not the device.
    std::filesystem::create_symlink("/dev/full", path);
    CDiskFile target(path.c_str());
    CUrlTransfer transfer(m_server.Url("/file.bin").c_str());
    EXPECT_FALSE(transfer.Download(target));
    EXPECT_EQ(transfer.GetLastError(), CURLE_WRITE_ERROR);
    EXPECT_EQ(S(transfer.GetErrorText()), "Could not write '" + path + "': No space left on device");
}

TEST_F(CUrlTransferTest, FetchHeadersSendsAHeadRequest)
{
    m_server.ServeText("/doc", "0123456789");
    CUrlTransfer transfer(m_server.Url("/doc").c_str());
    CUtf8String headers;
    // FetchHeaders sends HEAD and returns the same header block that GetHeaders then reports.
    ASSERT_TRUE(transfer.FetchHeaders(headers)) << S(transfer.GetErrorText());
    // Content-Length 10 is the length of the GET body, reported without the body being sent.
    EXPECT_NE(S(headers).find("Content-Length: 10"), std::string::npos) << S(headers);
    EXPECT_EQ(S(headers), S(transfer.GetHeaders()));
    EXPECT_EQ(transfer.GetResponseCode(), 200);

    const std::string path = m_dir.File("headers.txt");
    CDiskFile file(path.c_str());
    // The file variant writes the header block itself into the file.
    ASSERT_TRUE(transfer.FetchHeadersToFile(file));
    EXPECT_EQ(ReadFileText(path), S(transfer.GetHeaders()));

    // The handle fetches bodies again afterwards.
    CUtf8String body;
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(S(body), "0123456789");

    const std::vector<HttpHit> hits = m_server.HitsFor("/doc");
    // Two HEAD requests and then a GET show that the handle switched its method back.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].method, "HEAD");
    EXPECT_EQ(hits[1].method, "HEAD");
    EXPECT_EQ(hits[2].method, "GET");
}

TEST_F(CUrlTransferTest, AProxyCarriesTheRequestAndTheOriginsStatusIsReported)
{
    HttpTestProxy proxy;
    m_server.ServeText("/via-proxy", "proxied body");
    const std::string url = m_server.Url("/via-proxy");

    CUrlTransfer transfer(url.c_str());
    // Goes through an HTTP proxy (socks5 false) with proxy credentials.
    ASSERT_TRUE(transfer.SetProxy("127.0.0.1", proxy.Port(), /*socks5=*/false, "puser", "ppass"));
    CUtf8String body;
    ASSERT_TRUE(transfer.DownloadToString(body)) << S(transfer.GetErrorText());
    EXPECT_EQ(S(body), "proxied body");
    EXPECT_EQ(transfer.GetResponseCode(), 200);
    const std::vector<HttpHit> proxied = proxy.Hits();
    ASSERT_EQ(proxied.size(), 1u);
    // The proxy receives the full absolute URL as the request target.
    EXPECT_EQ(proxied[0].target, url);
    EXPECT_EQ(proxied[0].Header("Proxy-Authorization"), "Basic cHVzZXI6cHBhc3M=");
    EXPECT_EQ(m_server.HitCount("/via-proxy"), 1u);

    // The status of a failing origin comes through as well.
    ASSERT_TRUE(transfer.SetUrl(m_server.Url("/nowhere").c_str(), 0));
    // A 404 does not fail DownloadToString; the call succeeds and the status is read from the
    // response code.
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetResponseCode(), 404);
    EXPECT_EQ(proxy.Hits().size(), 2u);
}

TEST_F(CUrlTransferTest, AnEmptyProxyHostLeavesTheTransferDirect)
{
    HttpTestProxy proxy;
    m_server.ServeText("/direct", "direct body");
    CUrlTransfer transfer(m_server.Url("/direct").c_str());
    // An empty or null host returns false without setting an error, so the transfer stays direct.
    EXPECT_FALSE(transfer.SetProxy("", proxy.Port(), false, nullptr, nullptr));
    EXPECT_FALSE(transfer.SetProxy(nullptr, proxy.Port(), false, nullptr, nullptr));
    // The refused proxy setting records no error, so later calls are not blocked.
    EXPECT_EQ(transfer.GetLastError(), 0);
    CUtf8String body;
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(S(body), "direct body");
    EXPECT_TRUE(proxy.Hits().empty());
}

TEST_F(CUrlTransferTest, CookiesAreKeptInTheSitesCookieFile)
{
    m_server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=abc123; Path=/");
        response.set_content("welcome", "text/plain");
    });
    m_server.ServeText("/private", "members only");
    const std::string cookiePath = m_dir.File("site.cookie");
    // The same CDiskFile names the cookie file for both transfers.
    const CDiskFile cookieFile(cookiePath.c_str());
    CUtf8String body;
    {
        CUrlTransfer first(m_server.Url("/login").c_str());
        ASSERT_TRUE(first.SetCookieFile(cookieFile));
        ASSERT_TRUE(first.DownloadToString(body));
    }
    const std::string jar = ReadFileText(cookiePath);
    EXPECT_NE(jar.find("session"), std::string::npos) << jar;
    EXPECT_NE(jar.find("abc123"), std::string::npos) << jar;
    struct stat info = {};
    ASSERT_EQ(0, ::stat(cookiePath.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u) << "cookies are nobody else's to read";

    CUrlTransfer second(m_server.Url("/private").c_str());
    ASSERT_TRUE(second.SetCookieFile(cookieFile));
    ASSERT_TRUE(second.DownloadToString(body));
    const std::vector<HttpHit> hits = m_server.HitsFor("/private");
    ASSERT_EQ(hits.size(), 1u);
    // The second transfer, a new handle, sends the cookie found in the file.
    EXPECT_EQ(hits[0].Header("Cookie"), "session=abc123");
}

TEST_F(CUrlTransferTest, FormsArePostedAsEscapedPairsInOrder)
{
    m_server.Post("/form", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("echo:" + request.body, "text/plain");
    });
    // A GET handler on the same path tells the final GET apart from the posts.
    m_server.ServeText("/form", "plain get");
    const std::vector<CUtf8String> names = {"user", "pass word", "z"};
    const std::vector<CUtf8String> values = {"a&b", "p=1 2", "\xC3\xA9"};
    const std::string expected = "user=a%26b&pass%20word=p%3D1%202&z=%C3%A9";

    CUrlTransfer transfer(m_server.Url("/form").c_str());
    CUtf8String response;
    ASSERT_TRUE(transfer.PostFormToString(names, values, response)) << S(transfer.GetErrorText());
    EXPECT_EQ(S(response), "echo:" + expected);

    const std::string path = m_dir.File("answer.txt");
    CDiskFile file(path.c_str());
    CUrlFieldMap fields;
    fields["b"] = "2";
    fields["a"] = "1 1";
    // The map is posted in name order, a before b, whatever order the fields were set in.
    ASSERT_TRUE(transfer.PostFormToFile(fields, file));
    EXPECT_EQ(ReadFileText(path), "echo:a=1%201&b=2");

    // After a post the handle is back to GET.
    ASSERT_TRUE(transfer.DownloadToString(response));
    EXPECT_EQ(S(response), "plain get");

    const std::vector<HttpHit> hits = m_server.HitsFor("/form");
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_EQ(hits[0].body, expected);
    EXPECT_EQ(hits[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(hits[1].body, "a=1%201&b=2");
    // The third request is a GET again, so the post did not stay set on the handle.
    EXPECT_EQ(hits[2].method, "GET");
}

TEST_F(CUrlTransferTest, GetWithQuerySendsThePairsInTheUrl)
{
    m_server.ServeText("/search", "results");
    CUrlTransfer transfer(m_server.Url("/search").c_str());
    CUtf8String response;
    ASSERT_TRUE(transfer.GetWithQuery({"q", "page"}, {"a b", "2"}, response));
    EXPECT_EQ(S(response), "results");
    // The new pair is appended to the previous call's query, as the target of hits[1] shows.
    ASSERT_TRUE(transfer.GetWithQuery({"more"}, {"1"}, response));
    const std::vector<HttpHit> hits = m_server.HitsFor("/search");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].target, "/search?q=a%20b&page=2");
    EXPECT_EQ(hits[1].target, "/search?q=a%20b&page=2&more=1");
}

TEST_F(CUrlTransferTest, AuthenticationIsRequiredUntilCredentialsAreGiven)
{
    m_server.Get("/members", [](const httplib::Request& request, httplib::Response& response) {
        // Accepts only one exact Basic credential header; anything else gets a 401 with a
        // challenge.
        if (request.get_header_value("Authorization") == "Basic YWxpY2U6c2VjcmV0")
        {
            response.set_content("secret page", "text/plain");
            return;
        }
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"members\"");
        response.set_content("denied", "text/plain");
    });
    m_server.Get("/forbidden",
                 [](const httplib::Request&, httplib::Response& response) { response.status = 403; });

    CUrlTransfer transfer(m_server.Url("/members").c_str());
    CUtf8String body;
    // A 401 is not a failed transfer: DownloadToString succeeds and IsAuthRequired reports it.
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetResponseCode(), 401);
    EXPECT_TRUE(transfer.IsAuthRequired());

    // The credentials apply to later requests on the same handle.
    transfer.SetCredentials("alice", "secret");
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetResponseCode(), 200);
    EXPECT_FALSE(transfer.IsAuthRequired());
    EXPECT_EQ(S(body), "secret page");

    // Wrong credentials bring the 401 back.
    transfer.SetCredentials("alice", "wrong");
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_TRUE(transfer.IsAuthRequired());

    ASSERT_TRUE(transfer.SetUrl(m_server.Url("/forbidden").c_str(), 0));
    ASSERT_TRUE(transfer.DownloadToString(body));
    // A 403 is a refusal, not a request for credentials.
    EXPECT_EQ(transfer.GetResponseCode(), 403);
    EXPECT_FALSE(transfer.IsAuthRequired());
}

TEST_F(CUrlTransferTest, RedirectsToOtherSchemesAreRefused)
{
    const std::string port = std::to_string(m_server.Port());
    // A local file shaped like a password file; its text must never reach the body.
    const std::string passwd = m_dir.Write("passwd", "root:x:0:0:root:/root:/bin/sh\n");
    // Each Location uses a non-HTTP scheme, several of them pointing back at the test server's own
    // port.
    for (const std::string& location :
         {"file://" + passwd, "dict://127.0.0.1:" + port + "/d:x", "gopher://127.0.0.1:" + port + "/",
          "telnet://127.0.0.1:" + port + "/", "scp://127.0.0.1:" + port + "/x"})
    {
        SCOPED_TRACE(location);
        m_server.Get("/jump", [location](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(location);
        });
        m_server.ClearHits();
        CUrlTransfer transfer(m_server.Url("/jump").c_str());
        CUtf8String body;
        EXPECT_FALSE(transfer.DownloadToString(body));
        EXPECT_NE(transfer.GetLastError(), 0);
        EXPECT_EQ(S(body).find("root:"), std::string::npos);
        // Only the /jump request reached the server, so no other protocol talked to its port.
        EXPECT_EQ(m_server.Hits().size(), 1u); // nothing reached our port through another scheme

        const std::string path = m_dir.File("jump.out");
        CDiskFile target(path.c_str());
        // Download runs only if SetUrl succeeds; the expectation holds if either step fails.
        EXPECT_FALSE(transfer.SetUrl(m_server.Url("/jump").c_str(), 0) && transfer.Download(target));
        EXPECT_FALSE(CDiskFile::FileExists(path.c_str()));
    }
}

TEST_F(CUrlTransferTest, AnUnverifiableCertificateIsRefused)
{
    // A server whose certificate the transfer cannot verify.
    HttpTestServer tls(HttpTestServer::Scheme::Https);
    tls.ServeText("/secure", "should not be read");
    CUrlTransfer transfer(tls.Url("/secure").c_str());
    EXPECT_EQ(transfer.GetProtocolType(), CUrlTransfer::kProtocolHttps);
    CUtf8String body;
    EXPECT_FALSE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetLastError(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_TRUE(body.IsEmpty());
    // No hit: the TLS handshake failed before any request was read.
    EXPECT_TRUE(tls.Hits().empty());
}

TEST_F(CUrlTransferTest, AFailureStopsEverySetterUntilTheNextUrl)
{
    const std::string passwd = m_dir.Write("passwd", "root:x:0:0\n");
    CUrlTransfer transfer(("file://" + passwd).c_str());
    CUtf8String body;
    EXPECT_FALSE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetLastError(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_TRUE(body.IsEmpty());
    EXPECT_TRUE(transfer.GetErrorText().StartsWith(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)));
    // The error text names the refused scheme in quotes.
    EXPECT_TRUE(transfer.GetErrorText().Contains("\"file\"")) << S(transfer.GetErrorText());
    // After a failure, setters and transfers keep failing until the next SetUrl.
    EXPECT_FALSE(transfer.SetTimeouts(5));
    EXPECT_FALSE(transfer.DownloadToString(body));

    m_server.ServeText("/ok", "fine");
    ASSERT_TRUE(transfer.SetUrl(m_server.Url("/ok").c_str(), 0));
    // SetUrl clears the stored error.
    EXPECT_EQ(transfer.GetLastError(), 0);
    ASSERT_TRUE(transfer.DownloadToString(body));
    EXPECT_EQ(S(body), "fine");
}

TEST_F(CUrlTransferTest, RedirectsAreBounded)
{
    m_server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    CUrlTransfer transfer(m_server.Url("/loop").c_str());
    CUtf8String body;
    EXPECT_FALSE(transfer.DownloadToString(body));
    EXPECT_EQ(transfer.GetLastError(), CURLE_TOO_MANY_REDIRECTS);
    // kMaxRedirects + 1 hits: the first request plus each redirect followed before the bound stops
    // the loop.
    EXPECT_EQ(m_server.HitCount("/loop"), static_cast<std::size_t>(CUrlTransfer::kMaxRedirects + 1));
}

TEST_F(CUrlTransferTest, ARedirectToAnotherPortIsFollowed)
{
    HttpTestServer other;
    other.ServeText("/moved", "moved here");
    const std::string target = other.Url("/moved");
    m_server.Get("/old", [target](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target);
    });
    CUrlTransfer transfer(m_server.Url("/old").c_str());
    // GetPort reports the port of the URL the transfer was made with.
    EXPECT_EQ(transfer.GetPort(), m_server.Port());
    CUtf8String body;
    ASSERT_TRUE(transfer.DownloadToString(body)) << S(transfer.GetErrorText());
    EXPECT_EQ(S(body), "moved here");
    // The effective URL is the other server's, while GetUrl still gives the URL as set.
    EXPECT_EQ(S(transfer.GetEffectiveUrl()), target);
    EXPECT_EQ(S(transfer.GetUrl()), m_server.Url("/old"));
}

} // namespace
