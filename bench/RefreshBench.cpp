// Speed of whole refresh passes through RunFeedMaintenance, with feeds served from a loopback HTTP
// server: a cold pass (every feed new), a second pass with nothing due, a pass with everything
// due and unchanged (every item stored already) from a server that ignores conditional requests,
// the same from one that answers them with 304, and a cold pass on a fresh list with a download
// manager taking the enclosures, as in the window, at 1, 2, 4 and 8 scan slots. For scale the same
// rounds measure the limit: parallel fetch, Xerces DOM parsing on 8 threads and raw SQLite inserts
// in one WAL transaction per feed; and, when installed, a command-line feed reader ("newsboat")
// reloading the same URLs.
//
// Every pass and every reader run is a process of its own, started by a small launcher process
// (this program again) rather than by the server process: a child reports in its peak resident
// size the peak of the process that started it, so a child of the server would report the
// server's. The launcher times the child as a whole process; a pass also reports its own time and
// its own high-water mark (VmHWM), how long its statements waited for another connection's lock
// (the layer's busy-wait totals) and how many scan slots stood free (sampled every millisecond).
// Rounds repeat the whole set; medians and ranges are printed, then the ratios the refresh is held
// to.
//
// Usage: bench_RefreshBench [--rounds N] [--variants 0,1,2] [--slots 1,2,4,8] [--no-reference]
//                           [template database]
//        bench_RefreshBench --profile <template> <variant> <slots> <documents folder>
//        (the three passes of one variant at one slot count in this one process, for a profiler)

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/FeedMaintenance.h"
#include "foundation/messaging/CFrameMessageQueue.h"
#include "foundation/system/CSysSemaphore.h"
#include "platform/jet/JetConnection.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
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
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The process environment, handed unchanged by RunChild to every spawned child, so a launcher and
// its pass child see the same variables as the parent.
extern char** environ;
namespace fs = std::filesystem;

namespace
{

// One shape of the feed list. Its index in kVariants is the variant number used in feed URLs,
// result keys and the children's command lines.
struct Variant
{
    int feeds;
    int items;
    // The reference reader takes minutes on the larger shapes; it runs where it is compared.
    bool withReference;
};
// Variant 0 is the shape the goals are measured on, with 500 × 50 = 25000 items. Variants 1 and 2
// each hold 100000 items, four times as many: variant 1 through twenty times the items per feed,
// variant 2 through four times the feeds.
constexpr Variant kVariants[] = {{500, 50, true}, {100, 1000, true}, {2000, 50, false}};
// Threads used by each of the fetch and parse stages of Baseline, and printed beside their times.
constexpr int kBaselineThreads = 8;
// Indexed by pass number. The order matters, because RunPasses and the --profile mode pick their
// behaviour by index: pass 2 on makes feeds due, kFirstConditionalPass turns 304 answers on, and
// kManagerPass starts a fresh list.
constexpr const char* kPassNames[] = {"cold", "second, nothing due", "second, all due, unchanged",
                                      "second, all due, 304", "cold, download manager"};
// Must equal the length of kPassNames, since both loops index that array by pass.
constexpr int kPassCount = 5;
// A cold pass again, on a fresh list, with a download manager as the window always has one (without
// the torrent plug-in) and enclosures queued to it as "bAutoDownload" asks.
constexpr int kManagerPass = 4;
// From this pass on the server answers a request for the version the reader holds with 304; before
// it, it ignores the request's validators as many servers do (and sends its own all along).
constexpr int kFirstConditionalPass = 3;

// For example, variant 1 and feed 7 give "/v1/7.xml". This is the shape FeedServer's route pattern
// parses back into its two numbers.
std::string FeedPath(int variant, int feed)
{
    return "/v" + std::to_string(variant) + "/" + std::to_string(feed) + ".xml";
}

// About 800 bytes per item; every fifth item carries an enclosure.
std::string FeedXml(int variant, int feed, int items)
{
    // Reserving 900 bytes per item plus 512 for the channel head keeps the appends below from
    // reallocating for a body of the usual size.
    std::string xml;
    xml.reserve(static_cast<size_t>(items) * 900 + 512);
    // The "variant-feed" id, such as "0-12", goes into titles and links, so every item link is
    // distinct across all variants and feeds.
    const std::string id = std::to_string(variant) + "-" + std::to_string(feed);
    // The ttl of 60 minutes is what MakeAllDue relies on: a lastupdate two hours back puts every
    // feed past its ttl.
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Channel " + id +
           "</title><link>http://127.0.0.1:1/" + id +
           "/</link><description>Bench channel</description>"
           "<ttl>60</ttl>\n";
    const std::string filler =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
        "aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse. ";
    for (int i = 0; i < items; ++i)
    {
        // The link doubles as the guid. That gives each item a stable identity, so a second pass
        // over an unchanged body finds every item already stored.
        const std::string link = "http://127.0.0.1:1/" + id + "/items/" + std::to_string(i) + ".html";
        xml += "<item><title>Item " + std::to_string(i) + " of " + id + "</title><link>" + link +
               "</link><guid>" + link +
               "</guid><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate>"
               "<author>bench@example.org</author><category>Bench</category><description>" +
               filler + filler + "</description>";
        // Items 0, 5, 10 and so on get an enclosure: 10 of 50 items, or 200 of 1000.
        if (i % 5 == 0)
        {
            // The enclosure URLs point at port 1 on the loopback address, not at the bench
            // server's port.
            xml += "<enclosure url=\"http://127.0.0.1:1/" + id + "/media/" + std::to_string(i) +
                   ".mp3\" length=\"123456\" type=\"audio/mpeg\"/>";
        }
        xml += "</item>\n";
    }
    return xml + "</channel></rss>\n";
}

// Wall time on the steady clock, so a change of the system clock during a pass does not distort
// it.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// User plus system time, with seconds and microseconds summed separately. For example, 1 s 600000
// µs user and 0 s 500000 µs system give 1 + 1100000/1e6 = 2.1 s.
double CpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_SELF covers every thread of this process, so the figure includes the scan threads and the
// sampler as well as the calling thread.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// This process's own peak resident size in MB (the high-water mark of its address space, which a
// spawned process starts afresh, unlike the rusage figure).
double OwnPeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // A prefix test: rfind anchored at position 0 only matches "VmHWM:" at the start of the
        // line.
        if (line.rfind("VmHWM:", 0) == 0)
        {
            // The line reads like "VmHWM:   123456 kB". strtod skips the spaces and stops at "
            // kB", so 123456 / 1024 gives about 120.6 MB.
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    // The value is 0 when the status file or its VmHWM line cannot be read.
    return 0.0;
}

// The first three fields of /proc/loadavg, the 1-, 5- and 15-minute averages. They are printed so
// that a busy machine shows beside the results.
std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A run's figures, as "key value" lines in a file the child writes and the parent reads.
using Figures = std::map<std::string, double>;

// One "key value" pair per line, in the map's sorted key order. Keys must hold no whitespace,
// because ReadFigures splits on it.
void WriteFigures(const std::string& path, const Figures& figures)
{
    std::ofstream out(path);
    for (const auto& [key, value] : figures)
    {
        out << key << " " << value << "\n";
    }
}

// A missing file gives an empty map, and reading stops at the first pair that does not parse.
// Callers test for a key such as pass_wall or exit_status to tell that a child wrote nothing.
Figures ReadFigures(const std::string& path)
{
    Figures figures;
    std::ifstream in(path);
    std::string key;
    double value = 0;
    while (in >> key >> value)
    {
        // A key seen twice keeps its later value.
        figures[key] = value;
    }
    return figures;
}

// Runs a program and waits for it; its exit status, or -1.
int RunChild(const std::vector<std::string>& args, rusage* usage = nullptr)
{
    // argv holds pointers into args, which outlive the spawn. The const_cast only meets
    // posix_spawnp's char* const[] parameter.
    std::vector<char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // posix_spawnp needs argv to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH for argv[0]. That lets a bare program name such as the reference
    // reader's be found. A nonzero return means no child was started.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        return -1;
    }
    int status = 0;
    // wait4 always wants somewhere to write resource usage, so a local rusage is used when the
    // caller asks for none.
    rusage own{};
    if (wait4(pid, &status, 0, usage != nullptr ? usage : &own) != pid)
    {
        return -1;
    }
    // A child ended by a signal also yields -1, the same value as a spawn or wait failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- launcher: --launch <figures file> <program> <arguments...> ----

// The program's whole-process wall and CPU time and its peak resident size. A child's rusage peak
// is the larger of its own and that of the process it was started from, so this launcher's own
// peak is written too: a figure above that floor is the child's own.
int LauncherMain(const std::string& figuresPath, const std::vector<std::string>& program)
{
    // The clock starts before the spawn, so process_wall covers the child's start-up and exit as
    // well as its work.
    const auto start = std::chrono::steady_clock::now();
    rusage usage{};
    const int rc = RunChild(program, &usage);
    const double wall = Seconds(start);
    // The pass child's own figures are read first and the process figures are added on top, so one
    // file carries both. A reader child writes no file, which leaves only the process figures.
    Figures figures = ReadFigures(figuresPath); // a pass child writes its own first
    figures["process_wall"] = wall;
    figures["process_cpu"] = CpuSeconds(usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    figures["process_peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    figures["launcher_peak_mb"] = OwnPeakMegabytes();
    // The child's exit status travels in the file, and the launcher itself returns 0. The parent
    // rejects a run whose recorded status is nonzero.
    figures["exit_status"] = rc;
    WriteFigures(figuresPath, figures);
    return 0;
}

// ---- pass children ----

int CountStoredItems()
{
    // Opens its own connection on bench.mdb. It runs after the pass's engine has been destroyed,
    // so it counts what the pass left stored.
    uActiveXDataObjectExt list;
    list.setConnection(CDbConnectString("bench.mdb").GetString(), "bench.mdb", "", "");
    return list.executeCount("SELECT id FROM item");
}

// One maintenance pass over bench.mdb with `slots` scan slots; returns its figures.
Figures RunPass(int slots, bool withManager)
{
    // Without --manager this stays empty, and manager.get() hands RunFeedMaintenance a null
    // manager.
    std::unique_ptr<CDownloadManager> manager;
    if (withManager)
    {
        // Turns bAutoDownload on in the configuration so the pass queues enclosures to the
        // manager. Each pass normally has its own process; in --profile mode the manager pass is
        // the last, so no later pass sees the setting.
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.bAutoDownload = true;
        GetConfig()->SetDownloadSettings(settings);
        manager = std::make_unique<CDownloadManager>(nullptr);
    }
    // Receives whatever the pass posts to the window's queue. It is drained after the pass.
    CFrameMessageQueue frame;
    // Holds one count per scan slot. The sampler reads its free count through GetCount.
    CSysSemaphore scan(slots);
    CSysSemaphore compact(1);
    // The busy-wait totals are running process-wide counters. Only the difference between the two
    // readings is charged to this pass.
    const JetBusyWaits waitsBefore = JetConnection::BusyWaitTotals();
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    // Free scan slots, sampled every millisecond while the pass runs.
    std::atomic<bool> passing{true};
    long freeSlotSamples = 0;
    long samples = 0;
    // Each millisecond the sampler adds the free count of the scan semaphore. For example, 8 slots
    // sampled four times with 2, 0, 0 and 6 free give 8 of 32 slot-samples free, or 25%.
    std::thread sampler([&] {
        while (passing)
        {
            freeSlotSamples += scan.GetCount();
            ++samples;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    {
        // The engine and the maintenance pass are destroyed at the end of this block, before the
        // wall time is read, so their teardown counts in pass_wall.
        uActiveXDataObjectExt engine;
        CFeedMaintenancePass jobs;
        RunFeedMaintenance(jobs, engine, "bench.mdb", &frame, &scan, &compact, manager.get(), true, true,
                           false);
        // Blocks until every job RunFeedMaintenance started has finished, bounded by the given
        // timeout.
        jobs.WaitAll(600000);
    }
    const double wall = Seconds(start);
    // The sampler keeps running until the wall time is taken, so its samples span the whole pass.
    passing = false;
    sampler.join();
    const double used = CpuSeconds() - cpu;
    const JetBusyWaits waitsAfter = JetConnection::BusyWaitTotals();
    // Takes every message still in the frame queue, discarding it, so none is left when the queue
    // is destroyed.
    while (frame.TryTake())
    {
    }
    Figures figures;
    figures["pass_wall"] = wall;
    figures["pass_cpu"] = used;
    figures["lock_waits"] = static_cast<double>(waitsAfter.waits - waitsBefore.waits);
    figures["lock_wait_seconds"] = waitsAfter.seconds - waitsBefore.seconds;
    // Slot time: every slot for the whole pass, idle or not.
    figures["lock_wait_percent"] = 100.0 * (waitsAfter.seconds - waitsBefore.seconds) / (slots * wall);
    // The guard gives 0 when the pass ended before the sampler took a single sample.
    figures["idle_slot_percent"] =
        samples > 0 ? 100.0 * freeSlotSamples / (static_cast<double>(samples) * slots) : 0;
    figures["items_stored"] = CountStoredItems();
    return figures;
}

// A fresh list holding one channel row per feed of the variant, never refreshed.
void SetUpList(const std::string& templ, const std::string& base, int variant)
{
    // The folder the configuration names for subscriptions. It is created if absent, and the
    // template is copied in as bench.mdb.
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    fs::create_directories(folder);
    // Overwriting means a list set up again, as for the manager pass, starts from the template
    // rather than from the earlier pass's rows.
    fs::copy_file(templ, folder + "/bench.mdb", fs::copy_options::overwrite_existing);
    CFeedStore store;
    for (int feed = 0; feed < kVariants[variant].feeds; ++feed)
    {
        // Clears the store before each channel so no field of the previous channel carries over.
        store.Reset();
        store.GetChannel().link = (base + FeedPath(variant, feed)).c_str();
        store.GetChannel().title = ("Channel " + std::to_string(feed)).c_str();
        store.GetChannel().ttl = "60";
        store.StoreChannel("bench.mdb", false, true, false, false);
    }
}

// Every feed last refreshed two hours ago: due again (ttl 60).
void MakeAllDue()
{
    // 7200 s back, twice the feeds' 60-minute ttl, so every channel is due however the comparison
    // rounds.
    const std::time_t then = std::time(nullptr) - 2 * 3600;
    std::tm local{};
    // Converted to local time and written as "YYYY-MM-DD HH:MM:SS", 19 characters, which fits the
    // 32-byte buffer.
    localtime_r(&then, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    uActiveXDataObjectExt list;
    list.setConnection(CDbConnectString("bench.mdb").GetString(), "bench.mdb", "", "");
    // With no WHERE clause, every channel row gets the same lastupdate.
    list.execute((std::string("UPDATE channel SET lastupdate='") + text + "'").c_str());
}

// ---- the limit: the parts without the program around them ----

Figures Baseline(const std::string& host, int port, int variant, const std::vector<std::string>& bodies,
                 const std::string& folder)
{
    const int feeds = kVariants[variant].feeds;
    // One slot per feed. Each feed index is handed to exactly one thread, so the threads write
    // disjoint slots without a lock.
    std::vector<std::string> fetched(static_cast<size_t>(feeds));
    // A shared work counter: each next++ atomically claims the next feed, and a thread stops once
    // its claimed number reaches the feed count.
    std::atomic<int> next{0};
    auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kBaselineThreads; ++t)
        {
            threads.emplace_back([&] {
                // One client per thread, reusing its connection for every feed that thread claims.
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

    // Xerces must be initialized before any parser exists and terminated only after all parser
    // threads have joined, which is the order used here.
    xercesc::XMLPlatformUtils::Initialize();
    // Resets the work counter so the parse stage hands out the feeds from 0 again.
    next = 0;
    start = std::chrono::steady_clock::now();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kBaselineThreads; ++t)
        {
            threads.emplace_back([&] {
                // One parser per thread; no parser is shared between threads.
                xercesc::XercesDOMParser parser;
                parser.setLoadExternalDTD(false);
                for (int feed = next++; feed < feeds; feed = next++)
                {
                    // The parse stage reads the bodies the server was given rather than the
                    // fetched ones, so it does not depend on the fetch stage's results.
                    const std::string& body = bodies[static_cast<size_t>(feed)];
                    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(body.data()),
                                                      body.size(), "feed");
                    parser.parse(source);
                    // Frees the DOM trees built so far, so each thread holds at most one parsed
                    // document at a time.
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
    // Removes any database and WAL or shared-memory files left by an earlier round, so every round
    // inserts into an empty table.
    fs::remove(file);
    fs::remove(file + "-wal");
    fs::remove(file + "-shm");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // WAL mode with synchronous NORMAL, as the header describes. The UNIQUE link column makes
    // every insert check an index, as a store keyed by link would.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE item (id INTEGER PRIMARY KEY, feed TEXT, title TEXT, link TEXT UNIQUE, "
                 "description TEXT, pubdate TEXT, author TEXT, category TEXT, createdate TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for every row, so the timing holds no per-row parsing of SQL.
    sqlite3_prepare_v2(db,
                       "INSERT INTO item (feed, title, link, description, pubdate, author, category, "
                       "createdate) VALUES (?, ?, ?, ?, ?, ?, ?, date('now'))",
                       -1, &insert, nullptr);
    // 700 bytes standing in for an item's description text, close to the generated items' size.
    const std::string description(700, 'x');
    start = std::chrono::steady_clock::now();
    for (int feed = 0; feed < feeds; ++feed)
    {
        // One transaction per feed: for variant 0 that is 500 commits of 50 rows each.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const std::string feedUrl = FeedPath(variant, feed);
        for (int i = 0; i < kVariants[variant].items; ++i)
        {
            // For example, "/v0/3.xml/items/7". Including the feed path keeps every link unique
            // across feeds, so the UNIQUE constraint never rejects a row.
            const std::string link = feedUrl + "/items/" + std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite copy the strings that die at the end of the iteration.
            // SQLITE_STATIC is used for strings that outlive the statement.
            sqlite3_bind_text(insert, 1, feedUrl.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, link.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, link.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, description.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "Mon, 01 Jan 2024 10:00:00 GMT", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, "bench@example.org", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, "Bench", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // Resets the statement so it can step again for the next row; the bindings stay until
            // they are rebound.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double store = Seconds(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    // The sum is the figure the goals compare a pass against.
    return {{"fetch", fetch}, {"parse", parse}, {"sqlite", store}, {"sum", fetch + parse + store}};
}

// Serves the bodies of every variant on 127.0.0.1, on a port of its own.
class FeedServer
{
public:
    // bodies is captured by reference, so the vector must outlive the server.
    explicit FeedServer(const std::vector<std::vector<std::string>>& bodies)
    {
        // Handlers run on a pool of 16 threads, more than the 8 fetch threads or scan slots that
        // call in at once.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.Get(R"(/v(\d+)/(\d+)\.xml)", [&bodies, this](const httplib::Request& request,
                                                              httplib::Response& response) {
            // matches[1] and matches[2] are the two digit groups of the route, the variant and the
            // feed.
            const size_t v = std::stoul(request.matches[1]);
            const size_t feed = std::stoul(request.matches[2]);
            // An out-of-range number, or a variant whose bodies were not generated and so has an
            // empty vector, is answered with 404.
            if (v < bodies.size() && feed < bodies[v].size())
            {
                // The ETag is fixed per variant and feed, such as "\"0-12\"", because a body never
                // changes while the server runs.
                const std::string etag = "\"" + std::to_string(v) + "-" + std::to_string(feed) + "\"";
                response.set_header("ETag", etag);
                // A 304 is sent only when the switch is on and If-None-Match equals the tag
                // exactly. Otherwise the full body goes out even for a request carrying the
                // current tag.
                if (m_answerNotModified.load() && request.get_header_value("If-None-Match") == etag)
                {
                    response.status = 304;
                    return;
                }
                response.set_content(bodies[v][feed], "application/rss+xml");
            }
            else
            {
                response.status = 404;
            }
        });
        // The port BindLoopback bound the server to. Base and the baseline's client both use it.
        m_port = quenlark::test::BindLoopback(m_server);
        m_serving = std::thread([this] { m_server.listen_after_bind(); });
        // The constructor returns only once the server is listening, so no request can arrive
        // before it is ready.
        while (!m_server.is_running())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Stops the listener first so listen_after_bind returns, then joins the thread that ran it.
    ~FeedServer()
    {
        m_server.stop();
        m_serving.join();
    }
    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The flag is atomic because handler threads read it while the parent switches it between
    // passes.
    void AnswerNotModified(bool answer) { m_answerNotModified = answer; }

private:
    std::atomic<bool> m_answerNotModified{false};
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_serving;
};

// The outer vector has one slot per variant, but only the listed variants are filled. That keeps
// indexing by variant number valid, and unlisted variants get 404.
std::vector<std::vector<std::string>> AllBodies(const std::vector<int>& variants)
{
    std::vector<std::vector<std::string>> bodies(std::size(kVariants));
    for (int v : variants)
    {
        for (int feed = 0; feed < kVariants[v].feeds; ++feed)
        {
            bodies[static_cast<size_t>(v)].push_back(FeedXml(v, feed, kVariants[v].items));
        }
    }
    return bodies;
}

// ---- the parent: rounds, medians and ratios ----

struct Options
{
    // Set with --rounds, which takes a value of at least 1.
    int rounds = 3;
    std::vector<int> variants = {0, 1, 2};
    std::vector<int> slots = {1, 2, 4, 8};
    // Reload thread counts for the reference reader. No option changes them.
    std::vector<int> referenceThreads = {1, 8};
    bool reference = true;
    // When empty after parsing, main falls back to the default template beside the build.
    std::string templ;
};

// "0,2" gives {0, 2}. atoi turns any non-numeric part into 0, so "1,x" gives {1, 0}.
std::vector<int> ParseList(const char* text)
{
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
    {
        values.push_back(std::atoi(part.c_str()));
    }
    return values;
}

// Median and range of one figure over the rounds.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
    bool any = false;
};

// The values are taken by value, so sorting does not reorder the caller's vector.
Spread SpreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
    {
        return spread;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value: {5, 1, 3} gives 3. An even count averages the two
    // middle values: {3, 1, 2, 4} gives (2 + 3) / 2 = 2.5.
    spread.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    // Set only when there was at least one value; Shown prints "-" for a spread without any.
    spread.any = true;
    return spread;
}

// Every run's figures, keyed by what was run ("v0 s8 cold", "v0 newsboat 8 cold", "v0 limit").
class Results
{
public:
    // Each call appends one more round's figures under the run's key.
    void Add(const std::string& run, const Figures& figures) { m_runs[run].push_back(figures); }

    // Rounds whose figures lack this figure are skipped, so a failed round reduces the count the
    // median is taken over.
    Spread Of(const std::string& run, const std::string& figure) const
    {
        std::vector<double> values;
        const auto found = m_runs.find(run);
        if (found != m_runs.end())
        {
            for (const Figures& figures : found->second)
            {
                const auto value = figures.find(figure);
                if (value != figures.end())
                {
                    values.push_back(value->second);
                }
            }
        }
        return SpreadOf(std::move(values));
    }

private:
    std::map<std::string, std::vector<Figures>> m_runs;
};

// For example, median 1.234, low 1.2, high 1.3 with "%.3f" give "1.234 (1.200-1.300)". A single
// round has low equal to high and shows only the median. The test is on the raw values, not the
// formatted text.
std::string Shown(const Spread& spread, const char* format)
{
    if (!spread.any)
    {
        return "-";
    }
    char text[96];
    char low[32];
    char high[32];
    std::snprintf(text, sizeof text, format, spread.median);
    std::snprintf(low, sizeof low, format, spread.low);
    std::snprintf(high, sizeof high, format, spread.high);
    if (spread.low == spread.high)
    {
        return text;
    }
    return std::string(text) + " (" + low + "-" + high + ")";
}

// For example, variant 0, 8 slots and pass 2 give "v0 s8 p2".
std::string PassKey(int variant, int slots, int pass)
{
    return "v" + std::to_string(variant) + " s" + std::to_string(slots) + " p" + std::to_string(pass);
}

// The key ends in " cold" for the first run and " again" for the second, which starts from the
// cache the first left.
std::string ReaderKey(int variant, int threads, bool again)
{
    return "v" + std::to_string(variant) + " newsboat " + std::to_string(threads) +
           (again ? " again" : " cold");
}

// The passes at one slot count, each a process started by the launcher.
void RunPasses(Results& results, const fs::path& self, const Options& options, FeedServer& server,
               int variant, int slots, const std::string& documents)
{
    const std::string base = server.Base();
    // The server starts by ignoring validators, as the passes before kFirstConditionalPass expect.
    server.AnswerNotModified(false);
    fs::remove_all(documents);
    // The list is set up in a child of its own, because the configuration is read from the
    // documents folder that EnterDocuments sets in that child.
    if (RunChild({self.string(), "--setup", options.templ, base, std::to_string(variant), documents}) != 0)
    {
        std::printf("  slots %d: setting the list up failed\n", slots);
        return;
    }
    // Pass 0 refreshes a fresh list. Pass 1 follows at once with nothing due. Passes 2 and 3 make
    // every feed due first. Pass 4 starts again on a fresh list.
    for (int pass = 0; pass < kPassCount; ++pass)
    {
        if (pass == kManagerPass)
        {
            fs::remove_all(documents);
            if (RunChild(
                    {self.string(), "--setup", options.templ, base, std::to_string(variant), documents}) != 0)
            {
                std::printf("  slots %d: setting the list up again failed\n", slots);
                return;
            }
        }
        else if (pass >= 2 && RunChild({self.string(), "--make-due", documents}) != 0)
        {
            std::printf("  slots %d: making the feeds due failed\n", slots);
            return;
        }
        // Only pass 3 gets 304 answers: passes from kFirstConditionalPass on, except the manager
        // pass.
        server.AnswerNotModified(pass >= kFirstConditionalPass && pass != kManagerPass);
        const std::string figuresPath = documents + "/figures-" + std::to_string(pass);
        // Removing the file first means any figures read afterwards were written for this pass.
        fs::remove(figuresPath);
        // The launcher is a child of this server process, and the pass is the launcher's child, so
        // the pass's rusage peak is bounded below by the launcher's and not by the server's.
        std::vector<std::string> child = {self.string(), "--launch", figuresPath,
                                          self.string(), "--pass",   std::to_string(slots),
                                          documents,     figuresPath};
        if (pass == kManagerPass)
        {
            child.push_back("--manager");
        }
        // The launcher's own exit status is ignored, because it always returns 0; the pass's
        // status arrives as exit_status in the file.
        RunChild(child);
        const Figures figures = ReadFigures(figuresPath);
        // A missing pass_wall means the pass child wrote nothing. When pass_wall is present the
        // launcher has also written exit_status, so at() finds it.
        if (figures.count("pass_wall") == 0 || figures.at("exit_status") != 0)
        {
            std::printf("  slots %d, %s: the pass failed\n", slots, kPassNames[pass]);
            // A failed pass is reported and skipped, and the remaining passes still run.
            continue;
        }
        results.Add(PassKey(variant, slots, pass), figures);
    }
}

void RunReader(Results& results, const fs::path& self, const std::string& base, int variant, int threads,
               const std::string& folder)
{
    // One folder per variant, reused for each thread count. The cache is removed below so each
    // count starts cold.
    const std::string dir = folder + "/reader-v" + std::to_string(variant);
    fs::create_directories(dir);
    {
        // One URL per line, the same feed URLs the passes refresh.
        std::ofstream urls(dir + "/urls");
        for (int feed = 0; feed < kVariants[variant].feeds; ++feed)
        {
            urls << base << FeedPath(variant, feed) << "\n";
        }
    }
    // With no cache file the first run is cold. The second run, below, reloads against the cache
    // the first run wrote.
    fs::remove(dir + "/cache.db");
    std::ofstream(dir + "/config") << "reload-threads " << threads << "\n";
    for (const bool again : {false, true})
    {
        const std::string figuresPath = dir + "/figures";
        fs::remove(figuresPath);
        RunChild({self.string(), "--launch", figuresPath, "newsboat", "-x", "reload", "-u", dir + "/urls",
                  "-c", dir + "/cache.db", "-C", dir + "/config"});
        Figures figures = ReadFigures(figuresPath);
        // exit_status is missing only when no launcher figures were written. Either case ends this
        // reader's runs before the second one.
        if (figures.count("exit_status") == 0 || figures.at("exit_status") != 0)
        {
            std::printf("  newsboat, %d threads: failed\n", threads);
            return;
        }
        results.Add(ReaderKey(variant, threads, again), figures);
    }
}

void PrintVariant(const Results& results, const Options& options, int variant, bool withReader)
{
    const Variant shape = kVariants[variant];
    std::printf("%d feeds x %d items\n", shape.feeds, shape.items);
    for (int slots : options.slots)
    {
        for (int pass = 0; pass < kPassCount; ++pass)
        {
            const std::string key = PassKey(variant, slots, pass);
            // The peak column shows the pass's own VmHWM, with the rusage peak as the launcher saw
            // it in parentheses.
            std::printf("  %-27s slots %d  pass %s s  process %s s  cpu %s s  peak %s MB (launcher %s)  "
                        "lock wait %s%% of slot time (%s waits)  idle slots %s%%  items %s\n",
                        kPassNames[pass], slots, Shown(results.Of(key, "pass_wall"), "%.3f").c_str(),
                        Shown(results.Of(key, "process_wall"), "%.3f").c_str(),
                        Shown(results.Of(key, "process_cpu"), "%.2f").c_str(),
                        Shown(results.Of(key, "own_peak_mb"), "%.0f").c_str(),
                        Shown(results.Of(key, "process_peak_mb"), "%.0f").c_str(),
                        Shown(results.Of(key, "lock_wait_percent"), "%.0f").c_str(),
                        Shown(results.Of(key, "lock_waits"), "%.0f").c_str(),
                        Shown(results.Of(key, "idle_slot_percent"), "%.0f").c_str(),
                        Shown(results.Of(key, "items_stored"), "%.0f").c_str());
        }
    }
    // The key under which ParentMain stored this variant's Baseline figures.
    const std::string limit = "v" + std::to_string(variant) + " limit";
    std::printf("  limit: fetch %s s (%d threads) + DOM parse %s s (%d threads) + SQLite %s s = %s s\n",
                Shown(results.Of(limit, "fetch"), "%.3f").c_str(), kBaselineThreads,
                Shown(results.Of(limit, "parse"), "%.3f").c_str(), kBaselineThreads,
                Shown(results.Of(limit, "sqlite"), "%.3f").c_str(),
                Shown(results.Of(limit, "sum"), "%.3f").c_str());
    if (!withReader)
    {
        return;
    }
    for (int threads : options.referenceThreads)
    {
        const std::string cold = ReaderKey(variant, threads, false);
        const std::string again = ReaderKey(variant, threads, true);
        std::printf("  newsboat -x reload, %d threads: cold %s s  again (all unchanged) %s s  peak %s MB "
                    "(exact above the launcher's own %s MB)\n",
                    threads, Shown(results.Of(cold, "process_wall"), "%.3f").c_str(),
                    Shown(results.Of(again, "process_wall"), "%.3f").c_str(),
                    Shown(results.Of(cold, "process_peak_mb"), "%.0f").c_str(),
                    Shown(results.Of(cold, "launcher_peak_mb"), "%.1f").c_str());
    }
}

// For example, a value of 1.5 with unit "x" and goal "<= 1.8x" prints "1.500x", the goal and
// "met".
void PrintRatio(const char* what, double value, const char* unit, const char* goal, bool met)
{
    std::printf("  %-52s %8.3f%s  goal %-10s %s\n", what, value, unit, goal, met ? "met" : "MISSED");
}

bool Has(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The figures the refresh is held to, for 500 feeds x 50 items, from the medians.
void PrintGoals(const Results& results, const Options& options)
{
    // Every goal is stated for variant 0, so nothing is printed when it was not run.
    if (!Has(options.variants, 0))
    {
        return;
    }
    std::printf("goals, 500 feeds x 50 items (medians of %d round(s)):\n", options.rounds);
    const Spread cold8 = results.Of(PassKey(0, 8, 0), "pass_wall");
    const Spread cold8Process = results.Of(PassKey(0, 8, 0), "process_wall");
    const Spread limit = results.Of("v0 limit", "sum");
    const Spread reader8 = results.Of(ReaderKey(0, 8, false), "process_wall");
    // Each goal is printed only when every median it needs exists. For example, a cold pass of 0.9
    // s against a limit sum of 0.6 s gives 1.5x, within 1.8x.
    if (cold8.any && limit.any)
    {
        PrintRatio("cold, 8 slots (pass) / limit sum", cold8.median / limit.median, "x", "<= 1.8x",
                   cold8.median / limit.median <= 1.8);
    }
    if (cold8Process.any && reader8.any)
    {
        // Whole-process wall times on both sides, because the reader's time is only known as a
        // process.
        PrintRatio("cold, 8 slots / newsboat cold, 8 threads (processes)",
                   cold8Process.median / reader8.median, "x", "<= 0.05x",
                   cold8Process.median / reader8.median <= 0.05);
    }
    const Spread cold1 = results.Of(PassKey(0, 1, 0), "pass_wall");
    if (cold1.any)
    {
        PrintRatio("cold, 1 slot (pass)", cold1.median, " s", "<= 1.5 s", cold1.median <= 1.5);
    }
    const Spread due8 = results.Of(PassKey(0, 8, 2), "pass_wall");
    if (due8.any)
    {
        PrintRatio("all due and unchanged, 8 slots (pass)", due8.median, " s", "<= 0.3 s",
                   due8.median <= 0.3);
    }
    const Spread notModified8 = results.Of(PassKey(0, 8, kFirstConditionalPass), "pass_wall");
    if (notModified8.any)
    {
        PrintRatio("all due, server answers 304, 8 slots (pass)", notModified8.median, " s", "<= 0.08 s",
                   notModified8.median <= 0.08);
    }
    const Spread manager8 = results.Of(PassKey(0, 8, kManagerPass), "pass_wall");
    if (manager8.any && cold8.any)
    {
        PrintRatio("cold with a download manager / cold, 8 slots (pass)", manager8.median / cold8.median, "x",
                   "<= 1.2x", manager8.median / cold8.median <= 1.2);
    }
    // Lock-wait shares for the cold pass, the all-due unchanged pass and the manager pass.
    for (int pass : {0, 2, kManagerPass})
    {
        const Spread share = results.Of(PassKey(0, 8, pass), "lock_wait_percent");
        if (share.any)
        {
            const std::string what = std::string("lock wait / slot time, 8 slots, ") + kPassNames[pass];
            PrintRatio(what.c_str(), share.median, "%", "< 10%", share.median < 10.0);
        }
    }
    // The pass's own VmHWM is set against the reader's rusage peak, which the header says sits at
    // or above the launcher's own floor.
    const Spread peak8 = results.Of(PassKey(0, 8, 0), "own_peak_mb");
    const Spread readerPeak8 = results.Of(ReaderKey(0, 8, false), "process_peak_mb");
    if (peak8.any && readerPeak8.any)
    {
        PrintRatio("peak memory, cold 8 slots / newsboat's cold 8 threads", peak8.median / readerPeak8.median,
                   "x", "<= 0.5x", peak8.median / readerPeak8.median <= 0.5);
    }
    // Growth: four times the feeds (or twenty times the items per feed) against the 500 x 50 shape.
    for (int variant : {1, 2})
    {
        if (!Has(options.variants, variant))
        {
            continue;
        }
        // Total items against variant 0's. Variant 1 gives 100 × 1000 / (500 × 50) = 4.0, and
        // variant 2 gives 2000 × 50 / 25000 = 4.0.
        const double items = static_cast<double>(kVariants[variant].feeds) * kVariants[variant].items /
                             (static_cast<double>(kVariants[0].feeds) * kVariants[0].items);
        for (int slots : {1, 8})
        {
            const Spread time = results.Of(PassKey(variant, slots, 0), "pass_wall");
            const Spread base = results.Of(PassKey(0, slots, 0), "pass_wall");
            const Spread peak = results.Of(PassKey(variant, slots, 0), "own_peak_mb");
            const Spread basePeak = results.Of(PassKey(0, slots, 0), "own_peak_mb");
            if (time.any && base.any && peak.any && basePeak.any)
            {
                std::printf("  %d x %d against 500 x 50, cold, %d slot(s): %.1fx the items, %.2fx the time, "
                            "%.2fx the peak memory\n",
                            kVariants[variant].feeds, kVariants[variant].items, slots, items,
                            time.median / base.median, peak.median / basePeak.median);
            }
        }
    }
}

int ParentMain(const Options& options)
{
    // The path of this program, which is spawned again for the setup, make-due, launch and pass
    // modes.
    const fs::path self = fs::canonical("/proc/self/exe");
    // mkdtemp replaces the six Xs in place, and pattern then holds the created folder's name.
    char pattern[] = "/tmp/quenlark-refresh-bench-XXXXXX";
    if (!mkdtemp(pattern))
    {
        return 1;
    }
    const std::string folder = pattern;
    // The shell's command -v tests whether the reader is on PATH. The check is skipped entirely
    // under --no-reference.
    const bool readerInstalled =
        options.reference && RunChild({"/bin/sh", "-c", "command -v newsboat >/dev/null"}) == 0;
    if (options.reference && !readerInstalled)
    {
        std::printf("newsboat is not installed: the reference reader is skipped\n");
    }

    // The bodies are built once and served for every round. The server lives until ParentMain
    // returns.
    const std::vector<std::vector<std::string>> bodies = AllBodies(options.variants);
    FeedServer server(bodies);
    std::printf("load average at the start: %s; %d round(s)\n", LoadAverage().c_str(), options.rounds);
    for (int v : options.variants)
    {
        // The average body size per feed in KB, rounded down by the integer divisions.
        size_t bytes = 0;
        for (const std::string& body : bodies[static_cast<size_t>(v)])
        {
            bytes += body.size();
        }
        std::printf("%d feeds x %d items: %zu KB per feed, 20%% of the items with an enclosure\n",
                    kVariants[v].feeds, kVariants[v].items,
                    bytes / bodies[static_cast<size_t>(v)].size() / 1024);
    }
    // Flushing shows the progress lines promptly when output goes to a pipe or a file.
    std::fflush(stdout);

    Results results;
    // Each round runs every variant in turn: all its slot counts, then the limit, then the
    // reference reader where it applies.
    for (int round = 1; round <= options.rounds; ++round)
    {
        for (int v : options.variants)
        {
            for (int slots : options.slots)
            {
                // One documents folder per variant and slot count, removed again once its passes
                // are done.
                const std::string documents =
                    folder + "/docs-" + std::to_string(v) + "-" + std::to_string(slots);
                RunPasses(results, self, options, server, v, slots, documents);
                fs::remove_all(documents);
            }
            // The limit is measured in this parent process itself, not in a child.
            results.Add("v" + std::to_string(v) + " limit",
                        Baseline("127.0.0.1", server.Port(), v, bodies[static_cast<size_t>(v)], folder));
            if (readerInstalled && kVariants[v].withReference)
            {
                for (int threads : options.referenceThreads)
                {
                    RunReader(results, self, server.Base(), v, threads, folder);
                }
            }
        }
        std::printf("round %d done, load average %s\n", round, LoadAverage().c_str());
        std::fflush(stdout);
    }

    std::printf(
        "\nmedians (range) over the rounds; \"pass\" is the maintenance pass inside its process, "
        "\"process\" the whole process as the launcher saw it; peak is the pass process's own VmHWM\n");
    for (int v : options.variants)
    {
        PrintVariant(results, options, v, readerInstalled && kVariants[v].withReference);
    }
    PrintGoals(results, options);
    // Removes the temporary folder with the baseline database and the reader folders.
    fs::remove_all(folder);
    return 0;
}

// Sets the documents folder and the configuration up for a child; false when that fails.
bool EnterDocuments(const char* documents)
{
    // Overwrites any inherited value. It must come before the first GetConfig in this process for
    // the configuration to use the folder.
    setenv("QUENLARK_DOCUMENTS_DIR", documents, 1);
    // True when a configuration could be obtained.
    return GetConfig() != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A mode matches only on its exact argument count. For example, "--pass 8 docs figs" has 4
    // arguments.
    const auto mode = [&](const char* name, size_t count) { return args.size() == count && args[0] == name; };
    // --launch <figures file> <program> <arguments...>
    if (args.size() >= 3 && args[0] == "--launch")
    {
        // Checked first, because the launched program's own arguments follow and can be of any
        // number.
        return LauncherMain(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    // --setup <template> <base url> <variant> <documents>
    if (mode("--setup", 5))
    {
        if (!EnterDocuments(args[4].c_str()))
        {
            return 1;
        }
        SetUpList(args[1], args[2], std::atoi(args[3].c_str()));
        // Releases the configuration before the child exits.
        DeleteConfig();
        return 0;
    }
    // --make-due <documents>
    if (mode("--make-due", 2))
    {
        if (!EnterDocuments(args[1].c_str()))
        {
            return 1;
        }
        MakeAllDue();
        DeleteConfig();
        return 0;
    }
    // --pass <slots> <documents> <figures file> [--manager]
    if (mode("--pass", 4) || (mode("--pass", 5) && args[4] == "--manager"))
    {
        if (!EnterDocuments(args[2].c_str()))
        {
            return 1;
        }
        // Five arguments can only mean --manager was given, so the size alone selects the manager
        // pass.
        Figures figures = RunPass(std::atoi(args[1].c_str()), args.size() == 5);
        DeleteConfig();
        // Read after the pass and the configuration are gone, so the high-water mark covers
        // everything this process did.
        figures["own_peak_mb"] = OwnPeakMegabytes();
        // Written before the child exits, so the launcher reads these figures and adds its own.
        WriteFigures(args[3], figures);
        return 0;
    }
    // --profile <template> <variant> <slots> <documents>: the three passes in this one process,
    // against a server of its own.
    if (mode("--profile", 5))
    {
        if (!EnterDocuments(args[4].c_str()))
        {
            return 1;
        }
        const int variant = std::atoi(args[2].c_str());
        const int slots = std::atoi(args[3].c_str());
        // Only the profiled variant's bodies are generated; the others stay empty and would be
        // answered with 404.
        const std::vector<std::vector<std::string>> bodies = AllBodies({variant});
        {
            // The server lives only inside this block, so it stops before the configuration is
            // deleted.
            FeedServer server(bodies);
            SetUpList(args[1], server.Base(), variant);
            // The same pass order as RunPasses, but every pass runs in this one process, so memory
            // and configuration carry over from pass to pass.
            for (int pass = 0; pass < kPassCount; ++pass)
            {
                if (pass == kManagerPass)
                {
                    SetUpList(args[1], server.Base(), variant);
                }
                else if (pass >= 2)
                {
                    MakeAllDue();
                }
                server.AnswerNotModified(pass >= kFirstConditionalPass && pass != kManagerPass);
                const Figures figures = RunPass(slots, pass == kManagerPass);
                // The figures are printed directly; no figures file or launcher is involved.
                std::printf(
                    "%-27s slots %d  pass %.3f s  lock wait %.0f%% of slot time (%.0f waits)  idle slots "
                    "%.0f%%  items %.0f\n",
                    kPassNames[pass], slots, figures.at("pass_wall"), figures.at("lock_wait_percent"),
                    figures.at("lock_waits"), figures.at("idle_slot_percent"), figures.at("items_stored"));
            }
        }
        DeleteConfig();
        return 0;
    }

    Options options;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--rounds" && i + 1 < args.size())
        {
            // --rounds takes a value of at least 1, so "--rounds 0" still runs one round.
            options.rounds = std::max(1, std::atoi(args[++i].c_str()));
        }
        else if (args[i] == "--variants" && i + 1 < args.size())
        {
            options.variants = ParseList(args[++i].c_str());
        }
        else if (args[i] == "--slots" && i + 1 < args.size())
        {
            options.slots = ParseList(args[++i].c_str());
        }
        else if (args[i] == "--no-reference")
        {
            options.reference = false;
        }
        else
        {
            // Any other argument is taken as the template, and the last one wins. A flag given
            // last without its value also lands here.
            options.templ = args[i];
        }
    }
    // Only variants 0 to 2 exist. Slot counts are not range-checked here.
    for (int v : options.variants)
    {
        if (v < 0 || v >= static_cast<int>(std::size(kVariants)))
        {
            std::fprintf(stderr, "No variant %d\n", v);
            return 1;
        }
    }
    if (options.templ.empty())
    {
        // The default template lies two levels above the program. For example,
        // /x/build/bench/bench_RefreshBench gives /x/build/program/template/default.mdb.
        options.templ = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" /
                         "template" / "default.mdb")
                            .string();
    }
    if (!fs::exists(options.templ))
    {
        std::fprintf(stderr, "No template database at %s\n", options.templ.c_str());
        return 1;
    }
    return ParentMain(options);
}
