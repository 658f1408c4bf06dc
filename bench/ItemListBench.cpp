// Speed and memory of the item list in the real main window (run under a display, e.g. xvfb-run):
// selecting a channel of 10,000 items against the feed store's LoadChannel of the same channel,
// sorting the 10,000 rows by a column click, the time from a click on a row until the browser pane
// has loaded the rendered page, and the memory the filled list holds against the size of the
// items' texts, and the user-interface thread's cost of one round of the menus' and tool bars'
// update handlers (run on every idle event), with the toolkit's clipboard port in place. Prints the median of
// a few runs of each with its goal.
//
// Usage: xvfb-run -a bench_ItemListBench; the build links the program's resources and templates
// beside it, and its template list database is found in the program folder ("../program").

#include "feeds/CFeedStore.h"
#include "foundation/desktop/Clipboard.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/CConfig.h"
#include "ui/core/items/ItemRows.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/common/CWxClipboardPort.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/items/CQuenlarkView.h"
#include "ui/wx/tree/CWxTreePort.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kItems = 10000;
constexpr int kRuns = 11;
constexpr const char* kFeed = "http://127.0.0.1:1/bench.xml";

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, double value, const char* unit, double goal)
{
    std::printf("%-66s %9.2f %s  (goal <= %.2f)%s\n", what, value, unit, goal,
                value <= goal ? "" : "  MISSED");
}

// Runs the toolkit's events until the condition holds; false after the limit.
bool Pump(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// The channel as a refresh would have stored it: 10,000 items, every fifth with an enclosure.
bool StoreChannel()
{
    CFeedStore store;
    store.GetChannel().link = kFeed;
    store.GetChannel().title = "Bench";
    for (int i = 0; i < kItems; ++i)
    {
        CFeedItem item;
        const std::string n = std::to_string(i);
        item.title = ("Item number " + n + " of the benchmark feed").c_str();
        item.link = ("http://127.0.0.1:1/items/" + n + ".html").c_str();
        item.description =
            ("<p>A description of item " + n +
             " long enough to look like the first paragraph of a real news item, with a sentence "
             "or two of text in it.</p>")
                .c_str();
        item.pubDate = ("2006-01-" + std::to_string(1 + i % 28) + " 15:04:05").c_str();
        item.author = "Someone";
        item.category = "News";
        if (i % 5 == 0)
        {
            item.enclosureUrl = ("http://127.0.0.1:1/files/" + n + ".mp3").c_str();
            item.enclosureLength = "12345678";
            item.enclosureType = "audio/mpeg";
        }
        store.AddItem(std::move(item));
    }
    return store.StoreChannel("default.mdb", false, true, false, false);
}

std::size_t TextBytes(const CFeedItem& item)
{
    std::size_t bytes = 0;
    for (const CUtf8String* text :
         {&item.author, &item.category, &item.description, &item.link, &item.pubDate, &item.subject,
          &item.title, &item.content, &item.status, &item.enclosureUrl, &item.enclosureLength,
          &item.enclosureType, &item.enclosureFile, &item.guid, &item.listFile})
        bytes += text->GetLength();
    return bytes;
}

void Run(CMainFrame& frame)
{
    CMainFrameCore& core = frame.GetCore();
    CWxTreePort& tree = frame.GetTreePort();
    CQuenlarkView* view = frame.GetItemList();
    CWxBrowserPane* browser = frame.GetBrowserPane();
    const TreeItem list = tree.GetChildItem(tree.GetRootItem());
    const TreeItem feed = tree.GetChildItem(list);

    // The store alone, and the selection that loads through it and fills the list, taken in turns
    // so that the machine's other work weighs on both alike.
    std::vector<double> load;
    std::vector<double> select;
    std::size_t itemTexts = 0;
    std::size_t listBytes = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        {
            CFeedStore store;
            load.push_back(Milliseconds([&] { store.LoadChannel(kFeed, "default.mdb"); }));
            itemTexts = 0;
            for (const CFeedItem& item : store.GetItems())
                itemTexts += TextBytes(item);
        }
        tree.SelectItem(kNoTreeItem);
        view->ClearRows();
        const std::size_t before = HeapInUse();
        // The tree tells the frame, as a click on the node does.
        select.push_back(Milliseconds([&] {
            tree.SelectItem(feed);
            view->Update();
        }));
        const std::size_t after = HeapInUse();
        listBytes = after - std::min(before, after);
    }
    std::printf("%d items; LoadChannel median %.2f ms\n", view->GetRowCount(), Median(load));
    Report("Selecting the channel, against LoadChannel (ratio)", Median(select) / Median(load), "x", 1.5);

    std::vector<double> sort;
    for (int run = 0; run < kRuns; ++run)
        sort.push_back(Milliseconds([&] {
            view->SortByColumn(run % 2 == 0 ? 0 : kItemDateColumn);
            view->Update();
        }));
    Report("A column sort of the 10,000 rows", Median(sort), "ms", 50);

    std::vector<double> render;
    for (int run = 0; run < kRuns; ++run)
    {
        const int loaded = browser->GetLoadedCount();
        view->SelectRow(run * 100);
        render.push_back(Milliseconds([&] {
            core.GetRouter().Send(FrameMessages::WM_APP_ITEM_CLICKED);
            Pump([&] { return browser->GetLoadedCount() > loaded; });
        }));
        Pump([&] { return core.GetItemWork().GetPendingCount() == 0; });
    }
    Report("A click until the browser pane has loaded the row's page", Median(render), "ms", 100);

    std::printf("items' texts %.2f MB; the filled list holds %.2f MB\n", itemTexts / 1048576.0,
                listBytes / 1048576.0);
    Report("Memory of the filled list against the items' texts (ratio)",
           static_cast<double>(listBytes) / static_cast<double>(std::max<std::size_t>(1, itemTexts)), "x",
           2.0);

    // The update handlers as an idle event runs them, with text on the clipboard and the browser
    // pane (where Paste goes) shown.
    CWxClipboardPort clipboard;
    IClipboardPort* previous = InstallClipboardPort(&clipboard);
    clipboard.StartWatching();
    CUtf8String copied;
    SetClipboardText(copied, "copied");
    Pump([] { return IsClipboardTextAvailable(); }, std::chrono::seconds(5));
    std::vector<double> rounds;
    for (int run = 0; run < kRuns * 10; ++run)
        rounds.push_back(Milliseconds([&] {
            frame.UpdateWindowUI(wxUPDATE_UI_RECURSE);
            if (frame.GetMenuBar() != nullptr)
                frame.GetMenuBar()->UpdateMenus();
        }));
    Report("One round of the menus' and tool bars' update handlers", Median(rounds), "ms", 1.0);
    clipboard.StopWatching();
    InstallClipboardPort(previous);
}

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/quenlark-itembench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string root = folder;
    for (const char* name : {"Documents", "home", "config", "cache", "data", "runtime"})
        fs::create_directories(root + "/" + name);
    fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("QUENLARK_DOCUMENTS_DIR", (root + "/Documents").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    // Nothing the program asks of its own host leaves the machine.
    setenv("QUENLARK_UPDATE_HOST", "http://127.0.0.1:1", 1);

    const std::string program = std::string(GetAppFolder().GetString()) + "/../program";
    CConfig* config = GetConfig();
    const std::string subscription = config->GetSubscriptionFolder().GetPath().GetString();
    fs::create_directories(subscription);
    fs::copy_file(program + "/template/default.mdb", subscription + "/default.mdb",
                  fs::copy_options::overwrite_existing);
    if (!StoreChannel())
    {
        std::fprintf(stderr, "the channel could not be stored\n");
        return 1;
    }
    std::ofstream(config->GetTreeFile().GetPath().GetString())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Quenlark><channel name=\"Main\" type=\"newsfeed\" "
           "status=\"expand\"><newsfeed name=\"News\" url=\"default.mdb\" "
           "status=\"expand\"/></channel></Quenlark>";

    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit could not start (is there a display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr());
    LoadProgramResources();
    auto* frame = new CMainFrame();
    frame->Show();
    Pump([frame] { return frame->GetCore().IsRefreshIdle(); });
    Run(*frame);
    frame->Close(true);
    Pump([] { return wxTopLevelWindows.IsEmpty(); });
    wxTheApp->OnExit();
    wxEntryCleanup();
    DeleteConfig();
    fs::remove_all(root);
    return 0;
}
