// Speed of whole refresh passes through RunFeedMaintenance, with feeds served from a loopback HTTP
// server: a cold pass (every feed new), a second pass with nothing due, and a pass with everything
// due and unchanged (every insert refused), at 1, 2, 4 and 8 scan slots. Each slot count runs in a
// child process of its own so that its peak memory is its own. For scale the same run measures a
// plain baseline: parallel fetch in one process, Xerces DOM parsing on 8 threads and SQLite inserts
// in one WAL transaction per feed. When a command-line feed reader ("newsboat") is installed, its
// reload of the same URLs is timed too.
//
// Usage: bench_RefreshBench [template database]
//        bench_RefreshBench --profile <template> <variant> <slots> <documents folder>
//        (one variant at one slot count in this one process, for a profiler)

#include "dbengine/uActiveXDataObjectExt.h"
#include "settings/CConfig.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/CFrameMessageQueue.h"
#include "feeds/FeedMaintenance.h"
#include "foundation/CSysSemaphore.h"
#include "tests/support/LoopbackBind.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>
#include <sqlite3.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{

struct Variant
{
    int feeds;
    int items;
};
constexpr Variant kVariants[] = {{500, 50}, {100, 1000}};
constexpr int kSlotCounts[] = {1, 2, 4, 8};
constexpr int kBaselineThreads = 8;

std::string FeedPath(int variant, int feed)
{
    return "/v" + std::to_string(variant) + "/" + std::to_string(feed) + ".xml";
}

// About 800 bytes per item; every fifth item carries an enclosure.
std::string FeedXml(int variant, int feed, int items)
{
    std::string xml;
    xml.reserve(static_cast<size_t>(items) * 900 + 512);
    const std::string id = std::to_string(variant) + "-" + std::to_string(feed);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Channel " + id +
           "</title><link>http://127.0.0.1:1/" + id + "/</link><description>Bench channel</description>"
           "<ttl>60</ttl>\n";
    const std::string filler =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
        "aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse. ";
    for (int i = 0; i < items; ++i)
    {
        const std::string link = "http://127.0.0.1:1/" + id + "/items/" + std::to_string(i) + ".html";
        xml += "<item><title>Item " + std::to_string(i) + " of " + id + "</title><link>" + link +
               "</link><guid>" + link + "</guid><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate>"
               "<author>bench@example.org</author><category>Bench</category><description>" +
               filler + filler + "</description>";
        if (i % 5 == 0)
        {
            xml += "<enclosure url=\"http://127.0.0.1:1/" + id + "/media/" + std::to_string(i) +
                   ".mp3\" length=\"123456\" type=\"audio/mpeg\"/>";
        }
        xml += "</item>\n";
    }
    return xml + "</channel></rss>\n";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs a program and waits for it; `peakMegabytes`, when given, receives its peak resident size.
int RunChild(const std::vector<std::string>& args, long* peakMegabytes = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        return -1;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakMegabytes != nullptr)
    {
        *peakMegabytes = usage.ru_maxrss / 1024;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- child: the passes at one slot count ----

void Measure(const char* what, int slots, const std::function<void()>& pass)
{
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    pass();
    const double wall = Seconds(start);
    const double used = CpuSeconds() - cpu;
    uActiveXDataObjectExt list;
    list.setConnection(CDbConnectString("bench.mdb").GetString(), "bench.mdb", "", "");
    const int stored = list.executeCount("SELECT id FROM item");
    std::printf("  %-28s slots %d  wall %7.3f s  cpu %7.3f s  peak %5ld MB  items stored %7d", what, slots, wall,
                used, PeakMegabytes(), stored);
    if (std::string(what) == "cold")
    {
        std::printf("  (%.0f items/s)", stored / wall);
    }
    std::printf("\n");
    std::fflush(stdout);
}

int ChildMain(const std::string& templ, const std::string& base, int variant, int slots)
{
    const Variant shape = kVariants[variant];
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    fs::create_directories(folder);
    fs::copy_file(templ, folder + "/bench.mdb", fs::copy_options::overwrite_existing);
    {
        CFeedStore store;
        for (int feed = 0; feed < shape.feeds; ++feed)
        {
            store.Reset();
            store.GetChannel().link = (base + FeedPath(variant, feed)).c_str();
            store.GetChannel().title = ("Channel " + std::to_string(feed)).c_str();
            store.GetChannel().ttl = "60";
            store.StoreChannel("bench.mdb", false, true, false, false);
        }
    }
    CFrameMessageQueue frame;
    CSysSemaphore scan(slots);
    CSysSemaphore compact(1);
    uActiveXDataObjectExt engine;
    auto pass = [&]
    {
        CFeedMaintenancePass jobs;
        RunFeedMaintenance(jobs, engine, "bench.mdb", &frame, &scan, &compact, nullptr, true, true, false);
        jobs.WaitAll(600000);
        while (frame.TryTake())
        {
        }
    };
    Measure("cold", slots, pass);
    Measure("second, nothing due", slots, pass);
    {
        const std::time_t then = std::time(nullptr) - 2 * 3600;
        std::tm local{};
        localtime_r(&then, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        engine.close();
        uActiveXDataObjectExt list;
        list.setConnection(CDbConnectString("bench.mdb").GetString(), "bench.mdb", "", "");
        list.execute((std::string("UPDATE channel SET lastupdate='") + text + "'").c_str());
    }
    Measure("second, all due, unchanged", slots, pass);
    return 0;
}

// ---- baseline: the parts without the program around them ----

void Baseline(const std::string& host, int port, int variant, const std::vector<std::string>& bodies,
              const std::string& folder)
{
    const int feeds = kVariants[variant].feeds;
    std::vector<std::string> fetched(static_cast<size_t>(feeds));
    std::atomic<int> next{0};
    auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kBaselineThreads; ++t)
        {
            threads.emplace_back(
                [&]
                {
                    httplib::Client client(host, port);
                    client.set_tcp_nodelay(true);
                    for (int feed = next++; feed < feeds; feed = next++)
                    {
                        if (auto result = client.Get(FeedPath(variant, feed)))
                        {
                            fetched[static_cast<size_t>(feed)] = result->body;
                        }
                    }
                });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    const double fetch = Seconds(start);

    xercesc::XMLPlatformUtils::Initialize();
    next = 0;
    start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kBaselineThreads; ++t)
        {
            threads.emplace_back(
                [&]
                {
                    xercesc::XercesDOMParser parser;
                    parser.setLoadExternalDTD(false);
                    for (int feed = next++; feed < feeds; feed = next++)
                    {
                        const std::string& body = bodies[static_cast<size_t>(feed)];
                        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(body.data()),
                                                          body.size(), "feed");
                        parser.parse(source);
                        parser.resetDocumentPool();
                    }
                });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    const double parse = Seconds(start);
    xercesc::XMLPlatformUtils::Terminate();

    const std::string file = folder + "/baseline.sqlite";
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE item (id INTEGER PRIMARY KEY, feed TEXT, title TEXT, link TEXT UNIQUE, "
                 "description TEXT, pubdate TEXT, author TEXT, category TEXT, createdate TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO item (feed, title, link, description, pubdate, author, category, "
                           "createdate) VALUES (?, ?, ?, ?, ?, ?, ?, date('now'))",
                       -1, &insert, nullptr);
    const std::string description(700, 'x');
    start = std::chrono::steady_clock::now();
    for (int feed = 0; feed < feeds; ++feed)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const std::string feedUrl = FeedPath(variant, feed);
        for (int i = 0; i < kVariants[variant].items; ++i)
        {
            const std::string link = feedUrl + "/items/" + std::to_string(i);
            sqlite3_bind_text(insert, 1, feedUrl.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, link.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, link.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, description.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "Mon, 01 Jan 2024 10:00:00 GMT", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "bench@example.org", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, "Bench", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double store = Seconds(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("  baseline: fetch %.3f s (%d threads) + DOM parse %.3f s (%d threads) + SQLite %.3f s = %.3f s\n",
                fetch, kBaselineThreads, parse, kBaselineThreads, store, fetch + parse + store);
}

// ---- the reference reader, when installed ----

void ReferenceReader(const std::string& base, int variant, const std::string& folder)
{
    if (RunChild({"/bin/sh", "-c", "command -v newsboat >/dev/null"}) != 0)
    {
        std::printf("  newsboat: not installed, skipped\n");
        return;
    }
    const std::string dir = folder + "/reader-v" + std::to_string(variant);
    fs::create_directories(dir);
    {
        std::ofstream urls(dir + "/urls");
        for (int feed = 0; feed < kVariants[variant].feeds; ++feed)
        {
            urls << base << FeedPath(variant, feed) << "\n";
        }
    }
    for (int slots : kSlotCounts)
    {
        fs::remove(dir + "/cache.db");
        std::ofstream(dir + "/config") << "reload-threads " << slots << "\n";
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> reload = {"/usr/bin/newsboat", "-x", "reload", "-u", dir + "/urls", "-c",
                                                 dir + "/cache.db", "-C", dir + "/config"};
        long coldPeak = 0;
        long againPeak = 0;
        const int rc = RunChild(reload, &coldPeak);
        const double cold = Seconds(start);
        const auto again = std::chrono::steady_clock::now();
        RunChild(reload, &againPeak);
        std::printf("  newsboat -x reload        threads %d  cold %7.3f s  again (all unchanged) %7.3f s  peak %5ld MB%s\n",
                    slots, cold, Seconds(again), std::max(coldPeak, againPeak), rc == 0 ? "" : "  (exit status not 0)");
    }
}

// Serves the bodies of every variant on 127.0.0.1, on a port of its own.
class FeedServer
{
public:
    explicit FeedServer(const std::vector<std::vector<std::string>>& bodies)
    {
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Get(R"(/v(\d+)/(\d+)\.xml)",
                     [&bodies](const httplib::Request& request, httplib::Response& response)
                     {
                         const size_t v = std::stoul(request.matches[1]);
                         const size_t feed = std::stoul(request.matches[2]);
                         if (v < bodies.size() && feed < bodies[v].size())
                         {
                             response.set_content(bodies[v][feed], "application/rss+xml");
                         }
                         else
                         {
                             response.status = 404;
                         }
                     });
        m_port = quenlark::test::BindLoopback(m_server);
        m_serving = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FeedServer()
    {
        m_server.stop();
        m_serving.join();
    }
    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_serving;
};

std::vector<std::vector<std::string>> AllBodies()
{
    std::vector<std::vector<std::string>> bodies(std::size(kVariants));
    for (size_t v = 0; v < std::size(kVariants); ++v)
    {
        for (int feed = 0; feed < kVariants[v].feeds; ++feed)
        {
            bodies[v].push_back(FeedXml(static_cast<int>(v), feed, kVariants[v].items));
        }
    }
    return bodies;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    // Child mode: --child <template> <base url> <variant> <slots> <documents>
    if (argc == 7 && std::string(argv[1]) == "--child")
    {
        setenv("QUENLARK_DOCUMENTS_DIR", argv[6], 1);
        if (GetConfig() == nullptr)
        {
            return 1;
        }
        const int rc = ChildMain(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
        DeleteConfig();
        return rc;
    }
    // Profiling mode, for running under a profiler as one process: the passes of one variant at
    // one slot count against a server of its own.
    // --profile <template> <variant> <slots> <documents>
    if (argc == 6 && std::string(argv[1]) == "--profile")
    {
        setenv("QUENLARK_DOCUMENTS_DIR", argv[5], 1);
        if (GetConfig() == nullptr)
        {
            return 1;
        }
        const std::vector<std::vector<std::string>> bodies = AllBodies();
        int rc = 0;
        {
            FeedServer server(bodies);
            rc = ChildMain(argv[2], server.Base(), std::atoi(argv[3]), std::atoi(argv[4]));
        }
        DeleteConfig();
        return rc;
    }

    const std::string templ =
        argc > 1 ? argv[1] : (self.parent_path().parent_path() / "program" / "template" / "default.mdb").string();
    if (!fs::exists(templ))
    {
        std::fprintf(stderr, "No template database at %s\n", templ.c_str());
        return 1;
    }
    char pattern[] = "/tmp/quenlark-refresh-bench-XXXXXX";
    if (!mkdtemp(pattern))
    {
        return 1;
    }
    const std::string folder = pattern;

    const std::vector<std::vector<std::string>> bodies = AllBodies();
    FeedServer server(bodies);
    const int port = server.Port();
    const std::string base = server.Base();

    for (size_t v = 0; v < std::size(kVariants); ++v)
    {
        size_t bytes = 0;
        for (const std::string& body : bodies[v])
        {
            bytes += body.size();
        }
        std::printf("%d feeds x %d items (%zu KB per feed, 20%% of items with an enclosure)\n", kVariants[v].feeds,
                    kVariants[v].items, bytes / bodies[v].size() / 1024);
        for (int slots : kSlotCounts)
        {
            const std::string documents = folder + "/docs-" + std::to_string(v) + "-" + std::to_string(slots);
            std::fflush(stdout);
            if (RunChild({self.string(), "--child", templ, base, std::to_string(v), std::to_string(slots),
                          documents}) != 0)
            {
                std::printf("  slots %d: the pass failed\n", slots);
            }
        }
        Baseline("127.0.0.1", port, static_cast<int>(v), bodies[v], folder);
        ReferenceReader(base, static_cast<int>(v), folder);
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
}
