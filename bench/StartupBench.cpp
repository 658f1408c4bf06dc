// Start-up of the whole program against the toolkit's own floor, in one run, under a display
// (xvfb-run -a -s "-screen 0 1280x800x24" bench/bench_StartupBench):
//   - the bare frame: a wx frame holding a tree, a list and a web view on "about:blank", from exec
//     to the page's loaded event, and its peak memory;
//   - the engine alone: the same first refresh pass the program runs (every list, its feeds one
//     after the other), its time and peak memory in a process of its own;
//   - the program: from exec to its window, and to the first refresh's idle, with 500 feeds of 50
//     items in 5 lists served on loopback; its peak memory; and the UI thread's latency measured by
//     a 10 ms timer probe while the refresh runs.
//   - the interface language: loading the German pack (its string table and its translated menus
//     and dialogs) against the built-in texts, in a process of its own; and the program from exec
//     to its window started in German against English;
//   - the notifier: the time of each animation step's handler (and of the step with its painting)
//     over whole slides in and out of the program's skin.
// Each figure is the median of three runs; every program run starts from the same seeded data.
//
// Usage: bench_StartupBench
//        bench_StartupBench --bare <stats file>          (one bare frame, used by the run above)
//        bench_StartupBench --engine <documents folder> <stats file>
//        bench_StartupBench --language <stats file>
//        bench_StartupBench --notifier <stats file>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/FeedMaintenance.h"
#include "settings/CConfig.h"
#include "tests/support/LoopbackBind.h"
#include "ui/core/shell/CAppProfile.h"
#include "ui/core/shell/CUiLanguage.h"
#include "ui/wx/shell/CTaskbarNotifierWindow.h"
#include "ui/wx/shell/UiLanguageResources.h"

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

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>
#include <wx/webview.h>
#include <wx/xrc/xmlres.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace
{

constexpr int kLists = 5;
constexpr int kFeedsPerList = 100;
constexpr int kItemsPerFeed = 50;
constexpr int kRuns = 3;
constexpr std::chrono::seconds kRunLimit{300};

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long PeakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void WriteStats(const std::string& path, std::int64_t at, long peak)
{
    std::ofstream(path) << "{\"monotonicNanoseconds\":" << at << ",\"peakResidentKilobytes\":" << peak << "}";
}

// A number from a flat JSON object the stats files hold.
double JsonNumber(const std::string& path, const std::string& key)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    const std::size_t at = content.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::strtod(content.c_str() + at + key.size() + 3, nullptr);
}

std::string FeedXml(int list, int feed)
{
    const std::string id = std::to_string(list) + "-" + std::to_string(feed);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Channel " + id +
        "</title><link>http://127.0.0.1:1/" + id +
        "/</link><description>Start-up bench</description>"
        "<ttl>60</ttl>\n";
    const std::string text =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud.";
    for (int item = 0; item < kItemsPerFeed; ++item)
    {
        const std::string link = "http://127.0.0.1:1/" + id + "/" + std::to_string(item) + ".html";
        xml += "<item><title>Item " + std::to_string(item) + " of " + id + "</title><link>" + link +
               "</link><guid>" + link +
               "</guid><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate><description>" + text + text +
               "</description></item>\n";
    }
    return xml + "</channel></rss>\n";
}

std::string FeedPath(int list, int feed)
{
    return "/" + std::to_string(list) + "/" + std::to_string(feed) + ".xml";
}

int Spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text(*entry);
        if (extra.count(text.substr(0, text.find('='))) == 0)
            environment.push_back(text);
    }
    for (const auto& [name, value] : extra)
        environment.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    // A run that hangs is ended, so the other figures still come.
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "%s ran past %lld s and was ended\n", arguments[0].c_str(),
                         static_cast<long long>(kRunLimit.count()));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string SelfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// ---- the bare frame ----

int RunBareFrame(char* program, const std::string& statsPath)
{
    // The toolkit sees no options of the bench's own.
    int argc = 1;
    char* argv[] = {program, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, wxSize(1024, 720));
    auto* outer = new wxSplitterWindow(frame);
    auto* tree = new wxTreeCtrl(outer);
    auto* inner = new wxSplitterWindow(outer);
    auto* list = new wxListCtrl(inner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    wxWebView* view = wxWebView::New(inner, wxID_ANY, "about:blank");
    tree->AddRoot("root");
    list->InsertColumn(0, "Title");
    inner->SplitHorizontally(list, view);
    outer->SplitVertically(tree, inner);
    view->Bind(wxEVT_WEBVIEW_LOADED, [frame, statsPath](wxWebViewEvent&) {
        WriteStats(statsPath, MonotonicNanoseconds(), PeakResidentKilobytes());
        // Closed from within the view's own signal the frame may linger: the loop is ended too.
        frame->Close();
        wxTheApp->ExitMainLoop();
    });
    frame->Show();
    wxTheApp->OnRun();
    wxEntryCleanup();
    return 0;
}

// ---- the engine alone ----

int RunEngine(const std::string& documents, const std::string& statsPath)
{
    setenv("QUENLARK_DOCUMENTS_DIR", documents.c_str(), 1);
    const std::int64_t start = MonotonicNanoseconds();
    {
        uActiveXDataObjectExt engine;
        CFeedMaintenancePass pass;
        for (int list = 0; list < kLists; ++list)
        {
            // As the program's first pass: no semaphores, the feeds one after the other.
            RunFeedMaintenance(pass, engine, CUtf8String(("user" + std::to_string(list) + ".mdb").c_str()),
                               nullptr, nullptr, nullptr, nullptr, false, false, false);
        }
        engine.close();
    }
    const std::int64_t end = MonotonicNanoseconds();
    std::ofstream(statsPath) << "{\"nanoseconds\":" << (end - start)
                             << ",\"peakResidentKilobytes\":" << PeakResidentKilobytes() << "}";
    DeleteConfig();
    return 0;
}

// ---- the seeded data folder ----

void Seed(const std::string& documents, const std::string& templateDatabase, int port)
{
    setenv("QUENLARK_DOCUMENTS_DIR", documents.c_str(), 1);
    CConfig* config = GetConfig();
    const std::string subscription = config->GetSubscriptionFolder().GetPath().GetString();
    fs::create_directories(subscription);
    std::string tree =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quenlark><channel name=\"Bench\" type=\"newsfeed\" "
        "status=\"expand\">";
    for (int list = 0; list < kLists; ++list)
    {
        const std::string name = "user" + std::to_string(list) + ".mdb";
        fs::copy_file(templateDatabase, subscription + "/" + name, fs::copy_options::overwrite_existing);
        uActiveXDataObjectExt engine;
        engine.setConnection(CDbConnectString(name.c_str()).GetString(), name.c_str(), "", "");
        engine.execute("BEGIN");
        for (int feed = 0; feed < kFeedsPerList; ++feed)
        {
            const std::string url = "http://127.0.0.1:" + std::to_string(port) + FeedPath(list, feed);
            engine.execute(("INSERT INTO channel (feed, title) VALUES ('" + url + "', 'Channel " +
                            std::to_string(list) + "-" + std::to_string(feed) + "')")
                               .c_str());
        }
        engine.execute("COMMIT");
        engine.close();
        tree +=
            "<newsfeed name=\"List " + std::to_string(list) + "\" url=\"" + name + "\" status=\"expand\"/>";
    }
    tree += "</channel></Quenlark>\n";
    std::ofstream(config->GetTreeFile().GetPath().GetString()) << tree;
    CGeneralSettings general = config->GetGeneralSettings();
    general.nStartupMode = 0;
    config->SetGeneralSettings(general);
    DeleteConfig();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// ---- the interface language ----

constexpr int kLanguageLoads = 20;

double MillisecondsSince(std::int64_t start)
{
    return static_cast<double>(MonotonicNanoseconds() - start) / 1e6;
}

// A language chosen as at start-up, from a profile that stores it: the strings and the pack's menus
// and dialogs; the median milliseconds of kLanguageLoads loads.
double MedianLanguageLoad(const fs::path& programFolder, LangId stored, const fs::path& profilePath)
{
    CAppProfile profile(CUtf8String(profilePath.c_str()));
    profile.WriteInt(CUiLanguage::kProfileSection, CUiLanguage::kProfileEntry, stored);
    const std::string languages = (programFolder / "languages").string();
    std::vector<double> times;
    for (int n = 0; n < kLanguageLoads; ++n)
    {
        const std::int64_t start = MonotonicNanoseconds();
        CUiLanguage language(profile, CUtf8String(languages.c_str()), "/nonexistent");
        language.LoadBestLanguage();
        LoadLanguageResources(language.GetPackFolder());
        times.push_back(MillisecondsSince(start));
        // The next load starts from nothing loaded again.
        if (!language.GetPackFolder().IsEmpty())
        {
            for (const auto& entry : fs::directory_iterator(language.GetPackFolder().GetString()))
                wxXmlResource::Get()->Unload(entry.path().string());
        }
    }
    return Median(times);
}

int RunLanguage(char* program, const std::string& statsPath)
{
    int argc = 1;
    char* argv[] = {program, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
        return 1;
    // Neither the user's locale nor the system's picks a language: English is the built-in texts.
    setenv("LC_ALL", "C.UTF-8", 1);
    const fs::path programFolder = fs::path(SelfPath()).parent_path().parent_path() / "program";
    const fs::path profile =
        fs::temp_directory_path() / ("quenlark-language-" + std::to_string(getpid()) + ".xml");
    const double english = MedianLanguageLoad(programFolder, 0, profile);
    const double german = MedianLanguageLoad(programFolder, 0x0407, profile);
    fs::remove(profile);
    std::ofstream(statsPath) << "{\"englishMilliseconds\":" << english << ",\"germanMilliseconds\":" << german
                             << "}";
    wxEntryCleanup();
    return 0;
}

// ---- the notifier ----

constexpr int kNotifierCycles = 5;

int RunNotifier(char* program, const std::string& statsPath)
{
    int argc = 1;
    char* argv[] = {program, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    wxInitAllImageHandlers();
    const fs::path programFolder = fs::path(SelfPath()).parent_path().parent_path() / "program";
    auto* window = new CTaskbarNotifierWindow(nullptr, nullptr);
    if (!window->ConfigureForFrame((programFolder / "resources").string()))
        return 1;
    CTaskbarNotifier& notifier = window->GetNotifier();
    // Each step as its timer runs it, and the same step with the window painted at once.
    std::vector<double> steps;
    std::vector<double> painted;
    for (int cycle = 0; cycle < kNotifierCycles; ++cycle)
    {
        notifier.Show("Item 1 of a feed with a title long enough to wrap\nItem 2\nItem 3\n", 500, 3000, 500);
        for (const unsigned timer : {CTaskbarNotifier::kAppearTimer, CTaskbarNotifier::kDisappearTimer})
        {
            const bool appearing = timer == CTaskbarNotifier::kAppearTimer;
            while (notifier.GetState() ==
                   (appearing ? CTaskbarNotifier::kAppearing : CTaskbarNotifier::kDisappearing))
            {
                const std::int64_t start = MonotonicNanoseconds();
                notifier.OnTimer(timer);
                steps.push_back(MillisecondsSince(start));
                // The bench steps the animation itself: the pop-up's own timers stay out of it.
                for (const unsigned armed : {CTaskbarNotifier::kAppearTimer, CTaskbarNotifier::kStayTimer,
                                             CTaskbarNotifier::kDisappearTimer})
                    window->StopTimer(armed);
                window->Update();
                wxTheApp->Yield(true);
                painted.push_back(MillisecondsSince(start));
            }
            if (appearing)
                notifier.OnTimer(CTaskbarNotifier::kStayTimer);
        }
    }
    window->Destroy();
    std::sort(steps.begin(), steps.end());
    std::sort(painted.begin(), painted.end());
    std::ofstream(statsPath) << "{\"steps\":" << steps.size()
                             << ",\"stepMedianMilliseconds\":" << Median(steps)
                             << ",\"stepMaxMilliseconds\":" << steps.back()
                             << ",\"paintedMedianMilliseconds\":" << Median(painted)
                             << ",\"paintedP99Milliseconds\":" << painted[painted.size() * 99 / 100]
                             << ",\"paintedMaxMilliseconds\":" << painted.back() << "}";
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--bare")
        return RunBareFrame(argv[0], argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--engine")
        return RunEngine(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--language")
        return RunLanguage(argv[0], argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--notifier")
        return RunNotifier(argv[0], argv[2]);
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "StartupBench needs a display: run it under xvfb-run.\n");
        return 1;
    }

    const fs::path bench = fs::path(SelfPath()).parent_path();
    const fs::path programFolder = bench.parent_path() / "program";
    const std::string program = (programFolder / "Quenlark").string();
    const std::string templateDatabase = (programFolder / "template" / "default.mdb").string();
    char work[] = "/tmp/quenlark-startup-XXXXXX";
    if (mkdtemp(work) == nullptr)
        return 1;
    const fs::path root(work);

    httplib::Server server;
    std::map<std::string, std::string> feeds;
    for (int list = 0; list < kLists; ++list)
        for (int feed = 0; feed < kFeedsPerList; ++feed)
            feeds[FeedPath(list, feed)] = FeedXml(list, feed);
    server.Get(R"(/\d+/\d+\.xml)", [&feeds](const httplib::Request& request, httplib::Response& response) {
        const auto found = feeds.find(request.path);
        if (found == feeds.end())
            response.status = 404;
        else
            response.set_content(found->second, "application/rss+xml");
    });
    const int port = quenlark::test::BindLoopback(server);
    std::thread serving([&server]() { server.listen_after_bind(); });

    const fs::path pristine = root / "pristine";
    Seed(pristine.string(), templateDatabase, port);

    std::vector<double> bareSeconds, bareMegabytes, engineSeconds, engineMegabytes, windowSeconds,
        idleSeconds, programMegabytes, latencyMax, latencyP99;
    for (int run = 0; run < kRuns; ++run)
    {
        const fs::path folder = root / ("run" + std::to_string(run));
        for (const char* name : {"home", "config", "data", "cache", "runtime"})
            fs::create_directories(folder / name);
        chmod((folder / "runtime").c_str(), 0700);
        const std::map<std::string, std::string> environment = {
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "config").string()},
            {"XDG_DATA_HOME", (folder / "data").string()},
            {"XDG_CACHE_HOME", (folder / "cache").string()},
            {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
            {"QUENLARK_UPDATE_HOST", "http://127.0.0.1:9"},
            {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
        };

        std::fprintf(stderr, "run %d: bare frame\n", run + 1);
        const std::string bareStats = (folder / "bare.json").string();
        std::int64_t start = MonotonicNanoseconds();
        Spawn({SelfPath(), "--bare", bareStats}, environment);
        bareSeconds.push_back((JsonNumber(bareStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                              1e9);
        bareMegabytes.push_back(JsonNumber(bareStats, "peakResidentKilobytes") / 1024);

        std::fprintf(stderr, "run %d: engine alone\n", run + 1);
        const fs::path engineDocuments = folder / "engine";
        fs::copy(pristine, engineDocuments, fs::copy_options::recursive);
        const std::string engineStats = (folder / "engine.json").string();
        Spawn({SelfPath(), "--engine", engineDocuments.string(), engineStats}, environment);
        engineSeconds.push_back(JsonNumber(engineStats, "nanoseconds") / 1e9);
        engineMegabytes.push_back(JsonNumber(engineStats, "peakResidentKilobytes") / 1024);

        std::fprintf(stderr, "run %d: program\n", run + 1);
        const fs::path documents = folder / "Documents";
        fs::copy(pristine, documents, fs::copy_options::recursive);
        const std::string script = (folder / "script.txt").string();
        const std::string windowStats = (folder / "window.json").string();
        const std::string idleStats = (folder / "idle.json").string();
        std::ofstream(script) << "stats app " << windowStats
                              << "\nprobe app start\nwait frame idle 600\nprobe app stop\nstats app "
                              << idleStats << "\nclose frame\n";
        std::map<std::string, std::string> programEnvironment = environment;
        programEnvironment["QUENLARK_DOCUMENTS_DIR"] = documents.string();
        programEnvironment["QUENLARK_TEST_SCRIPT"] = script;
        start = MonotonicNanoseconds();
        const int status = Spawn({program}, programEnvironment);
        if (status != 0)
            std::fprintf(stderr, "the program ended with status %d\n", status);
        windowSeconds.push_back(
            (JsonNumber(windowStats, "monotonicNanoseconds") - static_cast<double>(start)) / 1e9);
        idleSeconds.push_back((JsonNumber(idleStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                              1e9);
        programMegabytes.push_back(JsonNumber(idleStats, "peakResidentKilobytes") / 1024);
        latencyMax.push_back(JsonNumber(idleStats, "latencyMaxMilliseconds"));
        latencyP99.push_back(JsonNumber(idleStats, "latencyP99Milliseconds"));
    }

    // The interface language and the notifier, each in a process of its own; then the program from
    // exec to its window in English and in German, on an empty data folder.
    const std::map<std::string, std::string> plain = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
    const std::string languageStats = (root / "language.json").string();
    const std::string notifierStats = (root / "notifier.json").string();
    Spawn({SelfPath(), "--language", languageStats}, plain);
    Spawn({SelfPath(), "--notifier", notifierStats}, plain);
    std::vector<double> englishWindow, germanWindow;
    for (int run = 0; run < kRuns; ++run)
    {
        for (const bool german : {false, true})
        {
            const fs::path folder = root / ("language" + std::to_string(run) + (german ? "de" : "en"));
            for (const char* name : {"home", "config", "data", "cache", "runtime", "Documents"})
                fs::create_directories(folder / name);
            chmod((folder / "runtime").c_str(), 0700);
            const std::string script = (folder / "script.txt").string();
            const std::string windowStats = (folder / "window.json").string();
            std::ofstream(script) << "stats app " << windowStats << "\nclose frame\n";
            const std::map<std::string, std::string> environment = {
                {"HOME", (folder / "home").string()},
                {"XDG_CONFIG_HOME", (folder / "config").string()},
                {"XDG_DATA_HOME", (folder / "data").string()},
                {"XDG_CACHE_HOME", (folder / "cache").string()},
                {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                {"QUENLARK_UPDATE_HOST", "http://127.0.0.1:9"},
                {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                {"QUENLARK_DOCUMENTS_DIR", (folder / "Documents").string()},
                {"QUENLARK_TEST_SCRIPT", script},
                {"LC_ALL", german ? "de_DE.UTF-8" : "C.UTF-8"},
            };
            const std::int64_t start = MonotonicNanoseconds();
            Spawn({program}, environment);
            (german ? germanWindow : englishWindow)
                .push_back((JsonNumber(windowStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                           1e9);
        }
    }

    server.stop();
    serving.join();

    const double bare = Median(bareSeconds);
    const double engine = Median(engineSeconds);
    const double window = Median(windowSeconds);
    const double idle = Median(idleSeconds);
    const double bareMemory = Median(bareMegabytes);
    const double engineMemory = Median(engineMegabytes);
    const double memory = Median(programMegabytes);
    std::printf("Start-up, %d feeds x %d items in %d lists, median of %d runs\n", kLists * kFeedsPerList,
                kItemsPerFeed, kLists, kRuns);
    std::printf("  bare frame (tree, list, web view on about:blank): %.3f s to loaded, peak %.1f MB\n", bare,
                bareMemory);
    std::printf("  engine alone, the first refresh pass:             %.3f s, peak %.1f MB\n", engine,
                engineMemory);
    std::printf("  program, exec to window:                          %.3f s (%.2fx the bare frame)\n", window,
                window / bare);
    std::printf("  program, exec to first refresh idle:              %.3f s (%.2fx bare + engine)\n", idle,
                idle / (bare + engine));
    std::printf(
        "  program peak memory:                              %.1f MB (%.2fx bare + engine; goal 1.3x bare + "
        "engine = %.1f MB)\n",
        memory, memory / (bareMemory + engineMemory), 1.3 * bareMemory + engineMemory);
    std::printf(
        "  UI thread latency during the refresh:             max %.1f ms, p99 %.1f ms (goal: max 50 ms)\n",
        Median(latencyMax), Median(latencyP99));
    const double englishLoad = JsonNumber(languageStats, "englishMilliseconds");
    const double germanLoad = JsonNumber(languageStats, "germanMilliseconds");
    std::printf(
        "  language, built-in English against the German pack: %.2f ms, %.2f ms: the pack adds %.2f ms "
        "(goal: under 20 ms)\n",
        englishLoad, germanLoad, germanLoad - englishLoad);
    std::printf(
        "  program, exec to window on empty data:            English %.3f s, German %.3f s (%+.0f ms)\n",
        Median(englishWindow), Median(germanWindow), (Median(germanWindow) - Median(englishWindow)) * 1000);
    std::printf(
        "  notifier, %d steps: handler median %.3f ms, max %.3f ms (goal: max 2 ms); with painting median "
        "%.3f ms, p99 %.3f ms, max %.3f ms\n",
        static_cast<int>(JsonNumber(notifierStats, "steps")),
        JsonNumber(notifierStats, "stepMedianMilliseconds"), JsonNumber(notifierStats, "stepMaxMilliseconds"),
        JsonNumber(notifierStats, "paintedMedianMilliseconds"),
        JsonNumber(notifierStats, "paintedP99Milliseconds"),
        JsonNumber(notifierStats, "paintedMaxMilliseconds"));
    fs::remove_all(root);
    return 0;
}
