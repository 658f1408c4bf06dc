// Loopback throughput of the torrent engine plug-in: a 100 MB payload seeded by a plain libtorrent
// session on 127.0.0.1, downloaded by the plug-in, timed from AddTorrent until it reports finished.
// For reference each run also fetches the same payload over loopback HTTP with the curl command,
// so that both rates come from the same machine state. Then the download manager's step after
// "finished": the torrent taken out of the engine, its files listed from the .torrent and the
// payload filed into the media folders, timed on its own.
// Usage: bench_TorrentBench [--utp] [program folder holding torrentengine.so]

#include "downloads/CTransferItem.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/system/CSharedObject.h"
#include "foundation/system/CSysProcess.h"
#include "platform/torrent/ITorrentEngine.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/LoopbackBind.h"
#include "tests/support/torrent/TorrentTestFiles.h"

#include <httplib.h>
#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/session_params.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using quenlark::test::BencodedTorrent;
using quenlark::test::FreeLoopbackPort;
using quenlark::test::StoreTorrentFile;
using quenlark::test::WritePayload;
using Clock = std::chrono::steady_clock;

// 100 × 1024 × 1024 = 104,857,600 bytes. Every check compares against this exactly: bytes
// downloaded, curl's file and the filed file. Rates divide it by 1,048,576, so a run of 2 s reads
// as 50 MB/s.
constexpr std::size_t kPayloadSize = 100 * 1024 * 1024;
// Each phase runs this many rounds: torrent download, curl fetch and filing. With 5 results,
// Median returns the third smallest.
constexpr int kRuns = 5;

// One run of the filing step per round: a manager with a new engine takes the .torrent, the seed
// serves it, and the clock runs from "finished" until the step has filed the payload. Seconds of the
// runs that filed it; failed runs are counted.
std::vector<double> TimeFiling(TorrentEngineInitializeFn initialize, const std::string& torrentPath,
                               lt::torrent_handle& seeding, const std::string& work,
                               const std::string& programFolder, int& failures)
{
    // The variable is set before each run's GetConfig, and the folder is removed after each run,
    // so every round starts from an empty documents tree under the work folder.
    const std::string documents = work + "/documents";
    setenv("QUENLARK_DOCUMENTS_DIR", documents.c_str(), 1);
    std::vector<double> times;
    for (int run = 1; run <= kRuns; ++run)
    {
        // Each round drops the previous config and builds a new one. A null config counts one
        // failure and ends the rounds early, so fewer times come back.
        DeleteConfig();
        CConfig* config = GetConfig();
        if (config == nullptr)
        {
            ++failures;
            break;
        }
        CDownloadSettings download = config->GetDownloadSettings();
        download.nMinFreeSpace = 0;
        config->SetDownloadSettings(download);
        // The filing records the file in a list database, as it does in the program.
        const std::string subscription = config->GetSubscriptionFolder().GetPath().GetString();
        std::error_code ec;
        // Errors from these calls go into ec and are not checked. A missing folder or database
        // shows up later as a failed filing run.
        fs::create_directories(subscription, ec);
        fs::copy_file(programFolder + "/template/default.mdb", subscription + "/default.mdb",
                      fs::copy_options::overwrite_existing, ec);
        // The same free port is given to the engine for both arguments and is also the port the
        // seed dials below.
        const int port = FreeLoopbackPort();
        {
            // The manager and its engine live only in this block, so they are destroyed before
            // DeleteConfig and remove_all tidy up the round.
            CDownloadManager manager(std::unique_ptr<ITorrentEngine>(initialize(port, port)));
            const std::string torrentFolder = config->GetTorrentFolderPath().GetPath().GetString();
            fs::create_directories(torrentFolder, ec);
            // Each round gets its own copy, named run1.torrent, run2.torrent and so on. The status
            // queries below are keyed by this local path, not by the shared .torrent.
            const std::string local = torrentFolder + "/run" + std::to_string(run) + ".torrent";
            fs::copy_file(torrentPath, local, fs::copy_options::overwrite_existing, ec);
            CTransferItem item(CTransferItem::kTypeTorrent, 0, "Bench", "default.mdb",
                               "http://127.0.0.1/feed", "http://127.0.0.1/item",
                               "http://127.0.0.1/payload.torrent");
            item.SetLocalFile(CDiskFile(local.c_str()));
            // The item is marked downloaded before the first DownloadItem call. The loop below
            // expects that call to have moved it to TransferDownloading.
            item.SetState(TransferDownloaded);
            manager.AddItem(item);
            bool changed = false;
            manager.DownloadItem(item, changed, nullptr); // hands the .torrent to the engine
            ITorrentEngine* engine = manager.GetEngine();
            const auto start = Clock::now();
            bool finished = false;
            // Backdated by one second so the first pass of the loop dials at once.
            auto lastDial = start - std::chrono::seconds(1);
            // The wait ends on whichever comes first: the engine reporting finished, the item
            // leaving TransferDownloading, or two minutes passing.
            while (item.GetState() == TransferDownloading && !finished &&
                   Clock::now() - start < std::chrono::minutes(2))
            {
                // DHT and local discovery are off in the seed session, so the seed dials the
                // engine's port itself, at most every 200 ms, until the torrent is finished.
                if (Clock::now() - lastDial >= std::chrono::milliseconds(200))
                {
                    seeding.connect_peer(
                        {boost::asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
                    lastDial = Clock::now();
                }
                TorrentStatus status{};
                // This counts as finished only if the status call succeeds and its flag is
                // non-zero. The 5 ms sleep sets the resolution of the wait.
                finished = engine->GetTorrentStatus(local.c_str(), &status, 0) && status.finished != 0;
                if (!finished)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            // The filing clock starts after "finished", so download time is not in it. When the
            // wait timed out, the second DownloadItem is skipped and filed is false.
            const auto filingStart = Clock::now();
            const bool filed = finished && manager.DownloadItem(item, changed, nullptr);
            const double seconds = std::chrono::duration<double>(Clock::now() - filingStart).count();
            std::error_code sizeError;
            // A run counts only if three things hold: the call returned true, the item is
            // TransferComplete, and the file at its local path is exactly the payload size. A
            // file_size error returns a value that never matches.
            if (!filed || item.GetState() != TransferComplete ||
                fs::file_size(item.GetLocalFile().GetPath().GetString(), sizeError) != kPayloadSize)
            {
                ++failures;
                std::printf("filing run %d: payload not filed\n", run);
            }
            else
            {
                times.push_back(seconds);
                std::printf("filing run %d: %.1f ms\n", run, seconds * 1000.0);
            }
        }
        // The config and the documents folder are removed so the next round's GetConfig rebuilds
        // both from nothing.
        DeleteConfig();
        fs::remove_all(documents, ec);
    }
    unsetenv("QUENLARK_DOCUMENTS_DIR");
    return times;
}

// Takes a copy and sorts it, then picks the upper middle: index 2 of 5 values, or index 2 of 4.
// Callers here only pass non-empty vectors.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The payload over loopback HTTP into a file, by the curl command; MB/s, or 0 when it failed.
double CurlRate(const std::string& url, const std::string& target)
{
    // The time includes starting the curl process, because SpawnProcess is asked to wait for it.
    // With -f, curl fails on an HTTP error status instead of saving the error page.
    const auto start = Clock::now();
    const bool ran = SpawnProcess({"curl", "-s", "-f", "-o", target, url}, /*wait=*/true);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::error_code ec;
    // A rate is given only if curl ran and wrote the whole payload. The file is removed either
    // way, so later fetches start from nothing.
    const bool whole = ran && fs::file_size(target, ec) == kPayloadSize;
    fs::remove(target, ec);
    return whole ? (kPayloadSize / 1048576.0) / seconds : 0.0;
}

// For /x/build/bench/bench_TorrentBench this gives /x/build/program. If the link cannot be read,
// the path is empty and the result is the relative "program".
std::string DefaultProgramFolder()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "program").string();
}

} // namespace

int main(int argc, char** argv)
{
    bool overUtp = false;
    std::string programFolder = DefaultProgramFolder();
    // "--utp" may appear anywhere. Any other argument is taken as the program folder, and the last
    // one wins.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--utp") == 0)
        {
            overUtp = true;
        }
        else
        {
            programFolder = argv[i];
        }
    }
    const std::string pluginPath = programFolder + "/" + kTorrentEngineFileName;
    CSharedObject plugin;
    void* symbol = nullptr;
    // A missing library or export ends the benchmark before any temporary files exist.
    if (!plugin.Load(CDiskFile(pluginPath.c_str())) || !plugin.GetSymbol(kTorrentEngineExportName, &symbol))
    {
        std::fprintf(stderr, "cannot load %s: %s\n", pluginPath.c_str(),
                     plugin.GetLastErrorText().GetString());
        return 1;
    }
    // Every engine in both phases comes from this function, called with one free port passed
    // twice.
    const auto initialize = reinterpret_cast<TorrentEngineInitializeFn>(symbol);

    std::string work = (fs::temp_directory_path() / "quenlark-torrentbench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place inside work's buffer, so work then names the
    // created folder.
    if (mkdtemp(work.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string seedFolder = work + "/seed";
    fs::create_directories(seedFolder);
    WritePayload(seedFolder + "/payload.bin", kPayloadSize, 42);
    // The one .torrent built here serves the seed session, every download run and, copied per
    // round, the filing step.
    const std::string torrentPath = StoreTorrentFile(BencodedTorrent(seedFolder + "/payload.bin"), work);

    lt::settings_pack pack;
    // Port 0 lets the system choose the seed's listening port. The engine never needs it, because
    // the seed does the dialling.
    pack.set_str(lt::settings_pack::listen_interfaces, "127.0.0.1:0");
    pack.set_bool(lt::settings_pack::enable_dht, false);
    pack.set_bool(lt::settings_pack::enable_lsd, false);
    pack.set_bool(lt::settings_pack::enable_upnp, false);
    pack.set_bool(lt::settings_pack::enable_natpmp, false);
    // Every run's engine is a new peer on 127.0.0.1.
    pack.set_bool(lt::settings_pack::allow_multiple_connections_per_ip, true);
    // The seed dials; over TCP unless the uTP figure is asked for.
    pack.set_bool(lt::settings_pack::enable_outgoing_utp, overUtp);
    pack.set_bool(lt::settings_pack::enable_outgoing_tcp, !overUtp);
    lt::session seed(lt::session_params(std::move(pack)));
    lt::add_torrent_params params;
    params.ti = std::make_shared<lt::torrent_info>(torrentPath);
    params.save_path = seedFolder;
    // Clearing both flags starts the torrent at once and keeps the session's queueing from pausing
    // it.
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    lt::torrent_handle seeding = seed.add_torrent(std::move(params));
    // The seed checks its payload before the clock runs, so no run pays for that.
    while (!seeding.status().is_seeding)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    httplib::Server web;
    // The seed folder is served as is, so the HTTP reference reads the same payload.bin the seed
    // serves.
    web.set_mount_point("/", seedFolder);
    const int webPort = quenlark::test::BindLoopback(web);
    std::thread serving([&web] { web.listen_after_bind(); });
    // The server is bound before the thread starts listening. Waiting for is_running keeps the
    // first curl fetch from racing the server's start.
    while (!web.is_running())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string payloadUrl = "http://127.0.0.1:" + std::to_string(webPort) + "/payload.bin";

    // The .torrent is parsed again here only to print its piece length.
    std::printf("payload %zu MB, piece size %d KB, loopback over %s\n", kPayloadSize >> 20,
                lt::torrent_info(torrentPath).piece_length() / 1024, overUtp ? "uTP" : "TCP");
    int failures = 0;
    std::vector<double> rates;
    std::vector<double> curlRates;
    for (int run = 1; run <= kRuns; ++run)
    {
        // Each run downloads into its own new folder, removed after the run, so no run finds data
        // from an earlier one.
        const std::string downloadFolder = work + "/download" + std::to_string(run);
        fs::create_directories(downloadFolder);
        const int port = FreeLoopbackPort();
        std::unique_ptr<ITorrentEngine> engine(initialize(port, port));
        if (!engine)
        {
            std::fprintf(stderr, "Initialize failed\n");
            return 1;
        }
        engine->SetSavePath(downloadFolder.c_str());

        // The clock starts before AddTorrent, so adding the torrent is part of the measured time.
        const auto start = Clock::now();
        if (!engine->AddTorrent(torrentPath.c_str(), 0))
        {
            std::fprintf(stderr, "AddTorrent failed\n");
            return 1;
        }
        bool finished = false;
        auto lastDial = start - std::chrono::seconds(1);
        while (!finished && Clock::now() - start < std::chrono::minutes(2))
        {
            if (Clock::now() - lastDial >= std::chrono::milliseconds(200))
            {
                seeding.connect_peer(
                    {boost::asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port)});
                lastDial = Clock::now();
            }
            TorrentStatus status{};
            finished = engine->GetTorrentStatus(torrentPath.c_str(), &status, 0) && status.finished != 0;
            if (!finished)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // The figure can overshoot by up to one 5 ms poll interval.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        TorrentStatus status{};
        // The status is read once more with its result ignored. The zeroed struct makes a failed
        // call read as not finished.
        engine->GetTorrentStatus(torrentPath.c_str(), &status, 0);
        if (status.finished == 0 || status.bytesDone != kPayloadSize)
        {
            ++failures;
            std::printf("run %d: not finished after %.1f s", run, seconds);
        }
        else
        {
            rates.push_back((kPayloadSize / 1048576.0) / seconds);
            std::printf("run %d: %.2f s, %.1f MB/s", run, seconds, rates.back());
        }
        // The engine is released and its files removed before curl runs, so the HTTP figure is
        // taken without the engine running.
        engine.reset();
        fs::remove_all(downloadFolder);
        const double curl = CurlRate(payloadUrl, work + "/curl.bin");
        if (curl > 0)
        {
            curlRates.push_back(curl);
            std::printf("; curl over HTTP %.1f MB/s\n", curl);
        }
        else
        {
            std::printf("; curl over HTTP failed\n");
        }
    }
    web.stop();
    serving.join();
    if (!rates.empty())
    {
        // Sorting here makes front and back the slowest and fastest runs. Median sorts its own
        // copy.
        std::sort(rates.begin(), rates.end());
        std::printf("median %.1f MB/s (range %.1f - %.1f)\n", Median(rates), rates.front(), rates.back());
    }
    if (!curlRates.empty())
    {
        std::sort(curlRates.begin(), curlRates.end());
        std::printf("curl over loopback HTTP, same runs: median %.1f MB/s (range %.1f - %.1f)\n",
                    Median(curlRates), curlRates.front(), curlRates.back());
    }
    if (!rates.empty() && !curlRates.empty())
    {
        // For example, medians of 80 and 400 MB/s print 0.20.
        std::printf("torrent / curl (medians): %.2f\n", Median(rates) / Median(curlRates));
    }
    // The filing phase reuses the running seed session and adds its failures to the download
    // phase's count.
    std::vector<double> filing = TimeFiling(initialize, torrentPath, seeding, work, programFolder, failures);
    if (!filing.empty())
    {
        std::printf("finished to filed: median %.1f ms\n", Median(filing) * 1000.0);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    // The exit status is 1 if any run failed in either phase, even when medians were printed.
    return failures == 0 ? 0 : 1;
}
