// Speed of the download queue: four 100 MB files from a loopback server with 1, 2 and 4 download
// slots, against the curl command fetching the same files (one after another and four at once) in
// the same run; StartAll over 1,000 queued items; SaveList and LoadList of 2,500 to 10,000 items.
//
// Usage: bench_DownloadBench [megabytes per file] (default 100). Files land under a temporary
// folder that is removed at the end.

#include <httplib.h>

#include "downloads/IDownloadTimerPort.h"
#include "foundation/system/CSysProcess.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/LoopbackBind.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The server's route pattern file\d.bin matches the names file1.bin to file4.bin built from this
// count.
constexpr int kFiles = 4;

// SetTimer hands back the id it was given and KillTimer reports success, yet nothing is ever
// scheduled. This lets StartAll run with no event loop.
class NoTimers : public IDownloadTimerPort
{
public:
    unsigned long SetTimer(unsigned id, unsigned long) override { return id; }
    bool KillTimer(unsigned) override { return true; }
};

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Writes a copy of the download settings back through the configuration. Each measurement calls it
// first so the slot count it reports is the one in force.
void SetSlots(int slots)
{
    CDownloadSettings settings = GetConfig()->GetDownloadSettings();
    settings.nMaxDownloadingThreads = slots;
    // Small enough for any test machine, and not 0: the free-space check runs while files are written.
    settings.nMinFreeSpace = 1;
    settings.bIntervalScheduler = true;
    GetConfig()->SetDownloadSettings(settings);
}

// Deletes download.xml from the data folder. Otherwise items saved by an earlier manager could
// reach the next one; QueueBench times a fresh manager's construction as its list load.
void ClearQueueFile()
{
    fs::remove(fs::path(GetConfig()->GetDataFolder().GetPath().GetString()) / "download.xml");
}

// Queues kFiles items at base/fileN.bin, each with `bytes` as its expected size, and times
// StartAll together with WaitForWorkers. The manager is destroyed when the function returns.
double DownloadWithManager(int slots, const std::string& base, std::size_t bytes)
{
    SetSlots(slots);
    ClearQueueFile();
    CDownloadManager manager(nullptr);
    for (int n = 1; n <= kFiles; ++n)
    {
        const std::string link = base + "/file" + std::to_string(n) + ".bin";
        CTransferItem item(0, 0, "Bench", "", "http://bench/rss", link.c_str(), link.c_str());
        item.SetExpectedSize(static_cast<std::int64_t>(bytes));
        manager.AddItem(item);
    }
    NoTimers timers;
    long timer = 0;
    const double ms = Milliseconds([&] {
        manager.StartAll(nullptr, &timers, timer);
        manager.WaitForWorkers(600000);
    });
    // A short count is only printed; the time is returned all the same.
    if (manager.CountByState(TransferComplete) != kFiles)
        std::printf("  (only %d of %d files completed)\n", manager.CountByState(TransferComplete), kFiles);
    // Removes the downloaded files, 4 × 100 MB by default, so each slot count starts from an empty
    // Bench folder and the disk does not fill up.
    fs::remove_all(fs::path(GetConfig()->GetMyDownloadFolder().GetPath().GetString()) / "Bench");
    return ms;
}

double DownloadWithCurl(bool parallel, const std::string& base, const std::string& folder)
{
    // Each fetch runs curl silently into its own target file and waits for it to exit. The
    // sequential case calls it in turn; the parallel case starts one thread per file and joins all
    // four.
    const auto fetch = [&](int n) {
        const std::string target = folder + "/curl" + std::to_string(n) + ".bin";
        SpawnProcess({"curl", "-s", "-o", target, base + "/file" + std::to_string(n) + ".bin"},
                     /*wait=*/true);
    };
    const double ms = Milliseconds([&] {
        if (!parallel)
        {
            for (int n = 1; n <= kFiles; ++n)
                fetch(n);
            return;
        }
        std::vector<std::thread> threads;
        for (int n = 1; n <= kFiles; ++n)
            threads.emplace_back(fetch, n);
        for (std::thread& thread : threads)
            thread.join();
    });
    // Output files are deleted after timing, outside the measured span.
    for (int n = 1; n <= kFiles; ++n)
        fs::remove(folder + "/curl" + std::to_string(n) + ".bin");
    return ms;
}

void QueueBench()
{
    SetSlots(4);
    ClearQueueFile();
    {
        CDownloadManager manager(nullptr);
        for (int n = 0; n < 1000; ++n)
        {
            const std::string link = "http://bench/stopped" + std::to_string(n) + ".mp3";
            CTransferItem item(0, 1, "Bench", "", "http://bench/rss", link.c_str(), link.c_str());
            item.SetState(TransferStopped); // a worker starts and finds nothing to do
            manager.AddItem(item);
        }
        NoTimers timers;
        long timer = 0;
        const double ms = Milliseconds([&] {
            manager.StartAll(nullptr, &timers, timer);
            manager.WaitForWorkers(600000);
        });
        std::printf("StartAll over 1000 queued items, 4 slots: %.1f ms\n", ms);
    }
    // Each count is saved by one manager that is then destroyed. A new manager is then constructed
    // inside the timed lambda, so loadMs covers its construction, its load and its destruction.
    for (const int count : {2500, 5000, 10000})
    {
        ClearQueueFile();
        double saveMs = 0;
        {
            CDownloadManager manager(nullptr);
            for (int n = 0; n < count; ++n)
            {
                const std::string link = "http://bench/episode" + std::to_string(n) + ".mp3";
                CTransferItem item(0, 1, "Bench channel", "", "http://bench/rss", link.c_str(), link.c_str());
                item.SetState(TransferComplete);
                // Every item gets a local file path, so the saved list holds one for each item.
                item.SetLocalFile(CDiskFile("/music/Bench channel", item.GetFileName().GetString()));
                manager.AddItem(item);
            }
            saveMs = Milliseconds([&] { manager.SaveList(); });
        }
        // Counts the items the new manager holds right after construction; this matches `count`
        // when the whole list came back.
        std::size_t loaded = 0;
        const double loadMs = Milliseconds([&] {
            CDownloadManager manager(nullptr);
            loaded = manager.GetCount();
            SetSlots(4);
        });
        std::printf("%5d items: SaveList %.1f ms, LoadList (with construction and the final save) %.1f ms, "
                    "%zu loaded\n",
                    count, saveMs, loadMs, loaded);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument makes atoi return 0, which gives empty files. Sizes here are binary,
    // so 100 means 104,857,600 bytes.
    const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 100;
    const std::size_t bytes = megabytes * 1024 * 1024;
    // The process id in the folder name keeps two runs at the same time from sharing files.
    const fs::path root = fs::temp_directory_path() / ("quenlark-download-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    // Set before the first GetConfig call, so the configuration is created while the variable
    // already points under root.
    setenv("QUENLARK_DOCUMENTS_DIR", root.c_str(), 1);
    if (GetConfig() == nullptr)
        return 1;

    // The 1 MiB payload is served over and over. At offset 1,572,864 with length 1 MiB, the read
    // starts at 1,572,864 % 1,048,576 = 524,288 and the chunk is capped at 524,288 bytes, the
    // payload's remainder.
    const std::string payload(1 << 20, 'q');
    httplib::Server server;
    server.Get(R"(/file\d\.bin)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            bytes, "application/octet-stream",
            [&payload](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t chunk = std::min(length, payload.size() - offset % payload.size());
                return sink.write(payload.data() + offset % payload.size(), chunk);
            });
    });
    const int port = quenlark::test::BindLoopback(server);
    std::thread serving([&] { server.listen_after_bind(); });
    // Waits until the server thread is listening, so the first download does not race the server's
    // start.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // Total megabytes over the four files. The printed rate is total × 1000 / ms.
    const double total = static_cast<double>(kFiles * megabytes);

    std::printf("%d files of %zu MB from 127.0.0.1\n", kFiles, megabytes);
    for (const int slots : {1, 2, 4})
    {
        const double ms = DownloadWithManager(slots, base, bytes);
        std::printf("download manager, %d slot(s): %8.1f ms  %7.1f MB/s\n", slots, ms, total * 1000.0 / ms);
    }
    for (const bool parallel : {false, true})
    {
        const double ms = DownloadWithCurl(parallel, base, root.string());
        std::printf("curl command, %s: %8.1f ms  %7.1f MB/s\n",
                    parallel ? "4 at once       " : "one after another", ms, total * 1000.0 / ms);
    }
    // stop makes listen_after_bind return, after which the thread can be joined.
    server.stop();
    serving.join();

    QueueBench();
    DeleteConfig();
    fs::remove_all(root);
    return 0;
}
