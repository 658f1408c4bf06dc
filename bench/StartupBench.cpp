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
// Memory is that of the whole process tree (the web view's helper processes with the program or the
// bare frame): the peak of the summed proportional set sizes, sampled every 10 ms while it runs. The
// engine's reference is what its pass adds to its process, so that the toolkit, counted in the bare
// frame, is not counted again. Every goal printed is judged; a figure that did not come fails the
// run (exit status 1) instead of entering a median, and a missed goal gives exit status 2.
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
#include <cstring>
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

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// A process's memory in kilobytes: its proportional set size (shared pages divided among the
// processes that map them, so that a library is counted once over the tree) and its resident size.
struct Memory
{
    long proportional = 0;
    long resident = 0;
};

long StatusField(const std::string& path, const char* key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

// Nothing once the process is gone; its resident size stands in where the kernel gives no
// proportional one.
Memory ProcessMemory(pid_t pid)
{
    const std::string base = "/proc/" + std::to_string(pid);
    Memory memory;
    memory.resident = std::max(0L, StatusField(base + "/status", "VmRSS:"));
    const long proportional = StatusField(base + "/smaps_rollup", "Pss:");
    memory.proportional = proportional >= 0 ? proportional : memory.resident;
    return memory;
}

// The summed memory of `root` and every process below it.
Memory TreeMemory(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied))
    {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // pid (comm) state ppid ...: the name may hold spaces and parentheses.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        children.emplace(parent, static_cast<pid_t>(std::stol(name)));
    }
    Memory total;
    std::vector<pid_t> pending{root};
    while (!pending.empty())
    {
        const pid_t pid = pending.back();
        pending.pop_back();
        const Memory memory = ProcessMemory(pid);
        total.proportional += memory.proportional;
        total.resident += memory.resident;
        const auto [first, last] = children.equal_range(pid);
        for (auto child = first; child != last; ++child)
            pending.push_back(child->second);
    }
    return total;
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

// The figures a run collects. A figure that did not come (a stats file not written, a key not in it,
// a process tree never seen) is noted by name instead of entering a median.
class Figures
{
public:
    double Read(const std::string& path, const std::string& key)
    {
        return Check(JsonNumber(path, key), fs::path(path).filename().string() + " " + key);
    }
    double Check(double value, const std::string& what)
    {
        if (value < 0)
            m_missing.push_back(what);
        return value;
    }
    const std::vector<std::string>& Missing() const { return m_missing; }

private:
    std::vector<std::string> m_missing;
};

// Prints a goal's verdict and counts a missed one.
void Judge(bool met, int& missed)
{
    std::printf("  %s\n", met ? "met" : "MISSED");
    missed += met ? 0 : 1;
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

// Peaks over a process tree's life, in megabytes (-1: never seen).
struct TreePeak
{
    double proportional = -1;
    double resident = -1;
};

// Runs the program to its end; with `treePeak`, the peak memory of its process tree.
int Spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extra,
          TreePeak* treePeak = nullptr)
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
    Memory peak;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (treePeak != nullptr)
        {
            const Memory now = TreeMemory(pid);
            peak.proportional = std::max(peak.proportional, now.proportional);
            peak.resident = std::max(peak.resident, now.resident);
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            std::fprintf(stderr, "%s ran past %lld s and was ended\n", arguments[0].c_str(),
                         static_cast<long long>(kRunLimit.count()));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(treePeak != nullptr ? 10 : 20));
    }
    if (treePeak != nullptr && peak.proportional > 0)
    {
        treePeak->proportional = static_cast<double>(peak.proportional) / 1024;
        treePeak->resident = static_cast<double>(peak.resident) / 1024;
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
    // What this process holds before the pass (the libraries it maps, the toolkit among them).
    const long baseline = ResidentKilobytes();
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
                             << ",\"peakResidentKilobytes\":" << PeakResidentKilobytes()
                             << ",\"baselineResidentKilobytes\":" << baseline << "}";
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

    Figures figures;
    std::vector<double> bareSeconds, bareMegabytes, engineSeconds, engineMegabytes, windowSeconds,
        idleSeconds, programMegabytes, programOwnMegabytes, latencyMax, latencyP99, bareResidentMegabytes,
        programResidentMegabytes;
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
        TreePeak bareTree;
        Spawn({SelfPath(), "--bare", bareStats}, environment, &bareTree);
        bareSeconds.push_back((figures.Read(bareStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                              1e9);
        bareMegabytes.push_back(figures.Check(bareTree.proportional, "bare frame process tree memory"));
        bareResidentMegabytes.push_back(bareTree.resident);

        std::fprintf(stderr, "run %d: engine alone\n", run + 1);
        const fs::path engineDocuments = folder / "engine";
        fs::copy(pristine, engineDocuments, fs::copy_options::recursive);
        const std::string engineStats = (folder / "engine.json").string();
        Spawn({SelfPath(), "--engine", engineDocuments.string(), engineStats}, environment);
        engineSeconds.push_back(figures.Read(engineStats, "nanoseconds") / 1e9);
        engineMegabytes.push_back((figures.Read(engineStats, "peakResidentKilobytes") -
                                   figures.Read(engineStats, "baselineResidentKilobytes")) /
                                  1024);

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
        TreePeak programTree;
        const int status = Spawn({program}, programEnvironment, &programTree);
        if (status != 0)
            std::fprintf(stderr, "the program ended with status %d\n", status);
        windowSeconds.push_back(
            (figures.Read(windowStats, "monotonicNanoseconds") - static_cast<double>(start)) / 1e9);
        idleSeconds.push_back((figures.Read(idleStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                              1e9);
        programMegabytes.push_back(figures.Check(programTree.proportional, "program process tree memory"));
        programResidentMegabytes.push_back(programTree.resident);
        programOwnMegabytes.push_back(figures.Read(idleStats, "peakResidentKilobytes") / 1024);
        latencyMax.push_back(figures.Read(idleStats, "latencyMaxMilliseconds"));
        latencyP99.push_back(figures.Read(idleStats, "latencyP99Milliseconds"));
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
                .push_back((figures.Read(windowStats, "monotonicNanoseconds") - static_cast<double>(start)) /
                           1e9);
        }
    }

    server.stop();
    serving.join();

    const double englishLoad = figures.Read(languageStats, "englishMilliseconds");
    const double germanLoad = figures.Read(languageStats, "germanMilliseconds");
    const double notifierSteps = figures.Read(notifierStats, "steps");
    const double stepMedian = figures.Read(notifierStats, "stepMedianMilliseconds");
    const double stepMax = figures.Read(notifierStats, "stepMaxMilliseconds");
    const double paintedMedian = figures.Read(notifierStats, "paintedMedianMilliseconds");
    const double paintedP99 = figures.Read(notifierStats, "paintedP99Milliseconds");
    const double paintedMax = figures.Read(notifierStats, "paintedMaxMilliseconds");
    if (!figures.Missing().empty())
    {
        for (const std::string& what : figures.Missing())
            std::fprintf(stderr, "missing figure: %s\n", what.c_str());
        std::printf("Start-up: %zu figure(s) did not come; no medians are given\n", figures.Missing().size());
        fs::remove_all(root);
        return 1;
    }

    const double bare = Median(bareSeconds);
    const double engine = Median(engineSeconds);
    const double window = Median(windowSeconds);
    const double idle = Median(idleSeconds);
    const double bareMemory = Median(bareMegabytes);
    const double engineMemory = Median(engineMegabytes);
    const double memory = Median(programMegabytes);
    const double memoryGoal = 1.3 * bareMemory + engineMemory;
    int missed = 0;
    std::printf("Start-up, %d feeds x %d items in %d lists, median of %d runs\n", kLists * kFeedsPerList,
                kItemsPerFeed, kLists, kRuns);
    std::printf(
        "  bare frame (tree, list, web view on about:blank): %.3f s to loaded, peak %.1f MB (process tree; "
        "%.1f MB resident summed)\n",
        bare, bareMemory, Median(bareResidentMegabytes));
    std::printf("  engine alone, the first refresh pass:             %.3f s, adds %.1f MB to its process\n",
                engine, engineMemory);
    std::printf("  program, exec to window:                          %.3f s (%.2fx the bare frame)\n", window,
                window / bare);
    std::printf("  program, exec to first refresh idle:              %.3f s (%.2fx bare + engine)\n", idle,
                idle / (bare + engine));
    std::printf(
        "  program peak memory, process tree:                %.1f MB (%.1f MB resident summed, the "
        "program's own resident peak %.1f MB; %.2fx bare + engine; goal 1.3x bare + engine = %.1f MB)",
        memory, Median(programResidentMegabytes), Median(programOwnMegabytes),
        memory / (bareMemory + engineMemory), memoryGoal);
    Judge(memory <= memoryGoal, missed);
    const double worstLatency = Median(latencyMax);
    std::printf(
        "  UI thread latency during the refresh:             max %.1f ms, p99 %.1f ms (goal: max 50 ms)",
        worstLatency, Median(latencyP99));
    Judge(worstLatency <= 50.0, missed);
    std::printf(
        "  language, built-in English against the German pack: %.2f ms, %.2f ms: the pack adds %.2f ms "
        "(goal: under 20 ms)",
        englishLoad, germanLoad, germanLoad - englishLoad);
    Judge(germanLoad - englishLoad < 20.0, missed);
    std::printf(
        "  program, exec to window on empty data:            English %.3f s, German %.3f s (%+.0f ms)\n",
        Median(englishWindow), Median(germanWindow), (Median(germanWindow) - Median(englishWindow)) * 1000);
    std::printf(
        "  notifier, %d steps: handler median %.3f ms, max %.3f ms (goal: max 2 ms); with painting median "
        "%.3f ms, p99 %.3f ms, max %.3f ms",
        static_cast<int>(notifierSteps), stepMedian, stepMax, paintedMedian, paintedP99, paintedMax);
    Judge(stepMax <= 2.0, missed);
    fs::remove_all(root);
    return missed == 0 ? 0 : 2;
}
