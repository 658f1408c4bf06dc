// Speed of the download windows, under a virtual X server:
// - one timer tick of the Download Manager window over 1,000 queued items with 8 transfers in
//   progress (the tick's work and its paint), against a repaint of every visible cell in the
//   same run, with the cells each drew;
// - the CPU the window adds to a download throttled to last at least 30 s (so that the window's
//   two-second timer ticks many times), against the same download with no window in the same run
//   (both with the same event loop on the main thread); judged against its goal, and a missed goal
//   gives exit status 2;
// - one timer tick of the BitTorrent window over 200 torrents in the engine plug-in, against the
//   engine's own 200 status calls.
//
// Usage: xvfb-run -a bench_DownloadWindowBench [seconds each throttled download lasts] (default 35,
//        at least 30).

#include <httplib.h>

#include "foundation/system/CSharedObject.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/torrent/TorrentTestFiles.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/downloads/CWxFeedDownloadCtrl.h"
#include "ui/wx/downloads/CWxTorrentCtrl.h"
#include "ui/wx/downloads/CXListCtrlView.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// kQueued items fill the list and the first kActive of them are in progress. kTicks is the number
// of samples per measurement, and kTorrents is the engine's torrent count.
constexpr int kQueued = 1000;
constexpr int kActive = 8;
constexpr int kTicks = 40;
constexpr int kTorrents = 200;
// The window's own main-thread CPU over a download, as a share of the download's time.
constexpr double kWindowCpuGoalPercent = 1.0;
constexpr int kMinTransferSeconds = 30;
// 256 MiB, which is large enough to throttle across the whole transfer time.
constexpr std::size_t kTransferBytes = 256u * 1024u * 1024u;

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// User plus system time from getrusage. RUSAGE_SELF covers the whole process and RUSAGE_THREAD
// only the calling thread. The return value is not checked, and a zeroed usage gives 0.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's vector as it was. With an even count it picks the
// upper middle value: 40 values give index 20, and 2 values give the larger one. An empty vector
// gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Lets the windows draw what is pending.
void Settle()
{
    // Twenty rounds of dispatching and yielding, with 5 ms sleeps between them, give about 100 ms
    // for queued paints and layout to finish.
    for (int round = 0; round < 20; ++round)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The first kActive items are in progress with small part files. The rest alternate: n % 3 == 0
// are complete and the others new, so from item 8 on the items 9, 12, 15 and so on are complete.
void QueueTick(wxWindow* parent, const fs::path& root)
{
    CDownloadManager manager(nullptr);
    std::vector<fs::path> parts;
    for (int n = 0; n < kQueued; ++n)
    {
        const std::string link = "http://bench/episode" + std::to_string(n) + ".mp3";
        CTransferItem item(0, 1, "Bench channel", "", "http://bench/rss", link.c_str(), link.c_str());
        if (n < kActive)
        {
            // In view, where a change costs a paint.
            parts.push_back(root / ("part" + std::to_string(n)));
            // Writes one byte so the part file exists and has a size for the window to read.
            std::ofstream(parts.back()).put('x');
            item.SetLocalFile(CDiskFile(parts.back().c_str()));
            item.SetExpectedSize(64LL * 1024 * 1024);
            item.SetState(TransferDownloading);
        }
        else
        {
            item.SetState(n % 3 == 0 ? TransferComplete : TransferNew);
        }
        manager.AddItem(item);
    }
    CWxFeedDownloadCtrl window(parent, &manager, nullptr);
    window.Prepare();
    window.Show();
    Settle();
    CFeedDownloadCtrl& core = window.GetCore();
    CXListCtrlView* view = window.GetListView();
    core.OnTimer(CFeedDownloadCtrl::kTimerId); // the first tick makes the bars
    // Forces the first tick's paint now, so it does not spill into the first timed sample.
    view->Update();

    std::vector<double> ticks;
    std::vector<double> repaints;
    long tickCells = 0;
    long repaintCells = 0;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        // Each part grows by 512 KiB before every tick, so every tick sees progress to redraw.
        // After 40 ticks a part is about 20 MiB, still under the 64 MiB expected size.
        for (const fs::path& part : parts)
            fs::resize_file(part, fs::file_size(part) + 512 * 1024);
        // The cell counter is sampled before and after each span, so the tick and the repaint are
        // each credited only with the cells they drew.
        long before = view->GetDrawnCellCount();
        ticks.push_back(Milliseconds([&] {
            core.OnTimer(CFeedDownloadCtrl::kTimerId);
            // Update makes the paint the tick queued happen inside the timed span.
            view->GetGridWindow()->Update();
        }));
        tickCells += view->GetDrawnCellCount() - before;
        before = view->GetDrawnCellCount();
        repaints.push_back(Milliseconds([&] {
            // Refresh(false) invalidates the whole grid without erasing the background, and Update
            // then paints it. This full repaint is the baseline the tick is compared with.
            view->GetGridWindow()->Refresh(false);
            view->GetGridWindow()->Update();
        }));
        repaintCells += view->GetDrawnCellCount() - before;
    }
    // max_element is safe to dereference because the loop always pushes kTicks samples.
    std::printf(
        "Download Manager, %d queued, %d in progress: tick %.2f ms median, %.2f ms max, %.1f cells drawn; "
        "repaint of the visible rows %.2f ms median, %.1f cells (tick/repaint %.2f)\n",
        kQueued, kActive, Median(ticks), *std::max_element(ticks.begin(), ticks.end()),
        static_cast<double>(tickCells) / kTicks, Median(repaints), static_cast<double>(repaintCells) / kTicks,
        Median(ticks) / Median(repaints));
    // The window is declared after the manager, so it is destroyed first while the manager it
    // points to still exists.
    window.Hide();
}

// Downloads `bytes` from the loopback server with the main thread in an event loop; with `window`
// the Download Manager window is open on its two-second timer meanwhile. The process's and the main
// thread's CPU seconds and the wall time.
struct TransferRun
{
    double wallSeconds = 0;
    double processCpu = 0;
    double mainThreadCpu = 0;
};

TransferRun Transfer(wxWindow* parent, const std::string& url, std::size_t bytes, bool window)
{
    // Removes the saved list, so this manager starts with only the single item queued below.
    fs::remove(fs::path(GetConfig()->GetDataFolder().GetPath().GetString()) / "download.xml");
    CDownloadManager manager(nullptr);
    CTransferItem item(0, 0, "Bench", "", "http://bench/rss", url.c_str(), url.c_str());
    item.SetExpectedSize(static_cast<std::int64_t>(bytes));
    manager.AddItem(item);
    // `shown` is declared after the manager, so when the window is open it is destroyed before the
    // manager.
    std::unique_ptr<CWxFeedDownloadCtrl> shown;
    if (window)
    {
        shown = std::make_unique<CWxFeedDownloadCtrl>(parent, &manager, nullptr);
        shown->Prepare();
        shown->Show();
        Settle();
    }
    wxEventLoop loop;
    wxTimer check;
    // Polls every 100 ms once started and leaves the loop when the item has no live worker. Both
    // runs carry this same loop and timer.
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!manager.HasLiveWorker(item.GetKey()))
            loop.Exit();
    });
    TransferRun run;
    // The before readings are taken just outside the timed span, so both CPU deltas bracket the
    // same work.
    const double processBefore = CpuSeconds(RUSAGE_SELF);
    const double threadBefore = CpuSeconds(RUSAGE_THREAD);
    run.wallSeconds = Milliseconds([&] {
                          manager.StartItem(item);
                          check.Start(100);
                          loop.Run();
                      }) /
                      1000;
    // The main thread runs the event loop in both cases, so the difference between the runs with
    // and without the window is the window's own work.
    run.processCpu = CpuSeconds(RUSAGE_SELF) - processBefore;
    run.mainThreadCpu = CpuSeconds(RUSAGE_THREAD) - threadBefore;
    check.Stop();
    if (manager.CountByState(TransferComplete) != 1)
        std::printf("  (the download did not complete)\n");
    fs::remove_all(fs::path(GetConfig()->GetMyDownloadFolder().GetPath().GetString()) / "Bench");
    return run;
}

// True when the window's share met its goal.
bool TransferCpu(wxWindow* parent, int seconds)
{
    const std::size_t bytes = kTransferBytes;
    const std::size_t megabytes = bytes / (1024 * 1024);
    // The server sends no faster than this, so that each download lasts `seconds`.
    const double bytesPerSecond = static_cast<double>(bytes) / seconds;
    const std::string payload(64 * 1024, 'q');
    httplib::Server server;
    server.Get("/big.bin", [&](const httplib::Request&, httplib::Response& response) {
        const auto start = std::chrono::steady_clock::now();
        response.set_content_provider(
            bytes, "application/octet-stream",
            [&payload, start, bytesPerSecond](std::size_t offset, std::size_t length,
                                              httplib::DataSink& sink) {
                // A chunk at `offset` may not leave before offset / bytesPerSecond after the
                // request began. With 35 s, the chunk at 128 MiB waits until 17.5 s. The start
                // time is taken per request, so each run is throttled from its own beginning.
                const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(offset / bytesPerSecond));
                std::this_thread::sleep_until(due);
                const std::size_t chunk = std::min(length, payload.size() - offset % payload.size());
                return sink.write(payload.data() + offset % payload.size(), chunk);
            });
    });
    const int port = quenlark::test::BindLoopback(server);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";

    // Alternating runs, so that a slow moment of the machine falls on both; medians of each.
    constexpr int kRounds = 2;
    std::vector<TransferRun> alone;
    std::vector<TransferRun> withWindow;
    // Each round runs without the window first and then with it, so the two conditions share
    // whatever load the machine has.
    for (int round = 0; round < kRounds; ++round)
    {
        alone.push_back(Transfer(parent, url, bytes, /*window=*/false));
        withWindow.push_back(Transfer(parent, url, bytes, /*window=*/true));
    }
    server.stop();
    serving.join();
    // The pointer to member picks which field of every run goes into the median.
    const auto median = [](const std::vector<TransferRun>& runs, double TransferRun::*field) {
        std::vector<double> values;
        for (const TransferRun& run : runs)
            values.push_back(run.*field);
        return Median(values);
    };
    const double mb = static_cast<double>(megabytes);
    const double aloneWall = median(alone, &TransferRun::wallSeconds);
    const double windowWall = median(withWindow, &TransferRun::wallSeconds);
    const double aloneCpu = median(alone, &TransferRun::processCpu);
    const double windowCpu = median(withWindow, &TransferRun::processCpu);
    const double aloneMain = median(alone, &TransferRun::mainThreadCpu);
    const double windowMain = median(withWindow, &TransferRun::mainThreadCpu);
    std::printf("Download of %zu MB, medians of %d runs each: manager alone %.0f MB/s, %.2f s CPU (main "
                "thread %.3f s); "
                "with the window %.0f MB/s, %.2f s CPU (main thread %.3f s)\n",
                megabytes, kRounds, mb / aloneWall, aloneCpu, aloneMain, mb / windowWall, windowCpu,
                windowMain);
    // The extra main-thread CPU with the window, as a percentage of that run's wall time. For
    // example, 0.2 s extra over 35 s is about 0.57%, which meets the 1% goal.
    const double share = 100.0 * (windowMain - aloneMain) / windowWall;
    // Met only when the run also lasted at least kMinTransferSeconds, since a shorter run gives
    // too few timer ticks to judge.
    const bool met = windowWall >= kMinTransferSeconds && share <= kWindowCpuGoalPercent;
    std::printf(
        "  the window's own CPU (main thread) over %.0f s (about %.0f ticks of its timer): %.3f%% of the "
        "transfer's time, goal <= %.1f%%  %s; process CPU with/without the window %.3f\n",
        windowWall, windowWall / 2, share, kWindowCpuGoalPercent, met ? "met" : "MISSED",
        windowCpu / aloneCpu);
    if (windowWall < kMinTransferSeconds)
        std::printf("  (the download took under %d s: too few ticks to judge)\n", kMinTransferSeconds);
    return met;
}

void TorrentTick(wxWindow* parent, const fs::path& root)
{
    CSharedObject plugin;
    // The plug-in is looked for in a "program" folder beside the folder that holds the running
    // executable.
    const fs::path pluginPath =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "program" / kTorrentEngineFileName;
    void* symbol = nullptr;
    if (!plugin.Load(CDiskFile(pluginPath.c_str())) || !plugin.GetSymbol(kTorrentEngineExportName, &symbol))
    {
        std::printf("BitTorrent window: no engine plug-in at %s\n", pluginPath.c_str());
        return;
    }
    const int port = quenlark::test::FreeLoopbackPort();
    // The engine is created with the same free port for both arguments. It passes into a
    // unique_ptr and is then moved into the manager. `held` is a raw pointer that stays valid only
    // while the manager lives.
    std::unique_ptr<ITorrentEngine> engine(reinterpret_cast<TorrentEngineInitializeFn>(symbol)(port, port));
    CDownloadManager manager(std::move(engine));
    ITorrentEngine* held = manager.GetEngine();
    std::vector<std::string> hashes;
    // Each torrent gets a 16 KiB payload under seed/ and a .torrent file describing it. It is
    // added to the engine and its info hash is kept for the status calls below.
    for (int n = 0; n < kTorrents; ++n)
    {
        const fs::path payload = root / "seed" / ("episode" + std::to_string(n) + ".mp3");
        quenlark::test::WritePayload(payload.string(), 16 * 1024, static_cast<unsigned>(n));
        const fs::path file = root / ("episode" + std::to_string(n) + ".torrent");
        std::ofstream(file, std::ios::binary) << quenlark::test::BencodedTorrent(payload.string(), 16 * 1024);
        held->AddTorrent(file.c_str(), 0);
        // The hash buffer is zero-filled before the engine writes into it.
        char hash[kTorrentInfoHashSize] = {};
        held->GetInfoHashOfFile(file.c_str(), hash, sizeof(hash));
        hashes.emplace_back(hash);
    }
    {
        CWxTorrentCtrl window(parent, &manager, nullptr);
        window.Prepare();
        window.Show();
        Settle();
        CTorrentCtrl& core = window.GetCore();
        core.GetList().HandleLeftClick(0, 0);
        std::vector<double> ticks;
        std::vector<double> engineCalls;
        for (int tick = 0; tick < kTicks; ++tick)
        {
            ticks.push_back(Milliseconds([&] {
                core.OnTimer(CTorrentCtrl::kTimerId);
                window.GetListView()->GetGridWindow()->Update();
                window.GetDetailView()->GetGridWindow()->Update();
            }));
            // The same status calls the engine answers, made directly for each torrent, are the
            // baseline for the tick/calls ratio.
            engineCalls.push_back(Milliseconds([&] {
                for (const std::string& hash : hashes)
                {
                    TorrentStatus status{};
                    held->GetTorrentStatus(hash.c_str(), &status, 1);
                }
            }));
        }
        std::printf(
            "BitTorrent window, %d torrents in the engine (%d rows): tick %.2f ms median, %.2f ms max; "
            "the engine's %d status calls alone %.2f ms (tick/calls %.2f)\n",
            kTorrents, core.GetList().GetItemCount(), Median(ticks),
            *std::max_element(ticks.begin(), ticks.end()), kTorrents, Median(engineCalls),
            Median(ticks) / Median(engineCalls));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The argument is raised to at least 30 s. A missing argument gives 35, and a non-numeric one
    // gives 0 and so 30.
    const int seconds = std::max(kMinTransferSeconds, argc > 1 ? std::atoi(argv[1]) : 35);
    const fs::path root = fs::temp_directory_path() / ("quenlark-window-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    setenv("QUENLARK_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);

    wxApp::SetInstance(new wxApp());
    // Only the program name goes to the toolkit, so the seconds argument is never given to it.
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit could not start (run under xvfb-run)\n");
        return 1;
    }
    // SetActiveTarget returns the previous log target, which is deleted here; toolkit messages
    // then go to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    if (GetConfig() == nullptr || !LoadProgramResources())
        return 1;
    CDownloadSettings settings = GetConfig()->GetDownloadSettings();
    // A minimum free space of 0 for every download in this run.
    settings.nMinFreeSpace = 0;
    GetConfig()->SetDownloadSettings(settings);

    // The frame is the parent of every window measured. Destroy only schedules its deletion, and
    // the Settle that follows lets that happen.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
    frame->Show();
    QueueTick(frame, root);
    const bool met = TransferCpu(frame, seconds);
    TorrentTick(frame, root);
    frame->Destroy();
    Settle();

    DeleteConfig();
    wxTheApp->OnExit();
    wxEntryCleanup();
    fs::remove_all(root);
    // Exit status 2 means the window's CPU goal was missed. The toolkit failing to start returns 1
    // earlier.
    return met ? 0 : 2;
}
