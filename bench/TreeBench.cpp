// Speed of the subscription tree on 50 lists holding 2,000 channels in all: loading the tree file
// with every list filled from its database (titles, unread counts, site icons), against the feed
// store's own channel listing over the same databases in the same run; writing the tree file; and
// one refresh pass's progress updates (each list's open feeds relabelled on the UI thread).
// Prints the median of a few runs of each with its goal.
//
// Usage: bench_TreeBench [template database]; by default the template of the build's program
// folder ("../program/template/default.mdb" beside this program's folder).

#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "tests/support/IconFiles.h"
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/CTreeFile.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/tree/CTreeModel.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// 50 lists × 40 channels give 2,000 channels. At 20 items each that is 40,000 items, 10,000 of
// them unread.
constexpr int kRuns = 5;
constexpr int kLists = 50;
constexpr int kChannelsPerList = 40;
constexpr int kItemsPerChannel = 20;
constexpr int kUnreadPerChannel = 5;
constexpr int kIconFiles = 5;

// Wall time of one call in milliseconds, on the steady clock.
double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy and sorts it, then picks the upper middle. For the 250 progress timings that is
// index 125.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// List 0 is default.mdb and the rest are user1.mdb to user49.mdb. The same names appear in the
// tree file, the feed store listing and the refresh messages.
std::string ListName(int list)
{
    return list == 0 ? "default.mdb" : "user" + std::to_string(list) + ".mdb";
}

// One list database from the template: its channels, their items (a few unread each) and, for every
// tenth channel, a site icon.
bool FillDatabase(const std::string& templatePath, const std::string& folder, int list)
{
    const std::string path = folder + "/" + ListName(list);
    fs::copy_file(templatePath, path, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    // All of a list's inserts go in one transaction: 40 channels, 800 items and 4 icon rows.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* channel = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* icon = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO channel (feed, title) VALUES (?, ?)", -1, &channel, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO item (title, link, feed, readstatus) VALUES (?, ?, ?, ?)", -1, &item,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO icon (feed, link, localfile) VALUES (?, '', ?)", -1, &icon, nullptr);
    // If any statement failed to prepare, no rows are inserted. Finalizing a null statement does
    // nothing.
    bool ok = channel != nullptr && item != nullptr && icon != nullptr;
    for (int c = 0; ok && c < kChannelsPerList; ++c)
    {
        const std::string feed =
            "http://127.0.0.1:1/" + std::to_string(list) + "/" + std::to_string(c) + ".xml";
        const std::string title = "Channel " + std::to_string(list) + "." + std::to_string(c);
        sqlite3_bind_text(channel, 1, feed.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(channel, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(channel) == SQLITE_DONE;
        // Each statement is reset after each step so it can run again with new bindings.
        sqlite3_reset(channel);
        for (int i = 0; ok && i < kItemsPerChannel; ++i)
        {
            const std::string link = feed + "/" + std::to_string(i);
            sqlite3_bind_text(item, 1, "Item", -1, SQLITE_STATIC);
            sqlite3_bind_text(item, 2, link.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 3, feed.c_str(), -1, SQLITE_TRANSIENT);
            // readstatus 0 marks the first kUnreadPerChannel items of each channel, and 1 the
            // rest.
            sqlite3_bind_int(item, 4, i < kUnreadPerChannel ? 0 : 1);
            ok = sqlite3_step(item) == SQLITE_DONE;
            sqlite3_reset(item);
        }
        // Channels 0, 10, 20 and 30 get icons. Channel 30 maps to 30 / 10 % 5 = 3, that is
        // icon3.ico.
        if (ok && c % 10 == 0)
        {
            const std::string file = "icon" + std::to_string(c / 10 % kIconFiles) + ".ico";
            sqlite3_bind_text(icon, 1, feed.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(icon, 2, file.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(icon) == SQLITE_DONE;
            sqlite3_reset(icon);
        }
    }
    sqlite3_finalize(channel);
    sqlite3_finalize(item);
    sqlite3_finalize(icon);
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

// The tree file: ten folders of five open lists each under one channel.
std::string TreeFileText()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quenlark>\n"
                      "  <channel name=\"Quenlark\" type=\"newsfeed\" status=\"expand\">\n";
    for (int list = 0; list < kLists; ++list)
    {
        if (list % 5 == 0)
            xml += "    <folder name=\"Folder " + std::to_string(list / 5) + "\" status=\"expand\">\n";
        xml += "      <newsfeed name=\"List " + std::to_string(list) + "\" url=\"" + ListName(list) +
               "\" status=\"expand\"/>\n";
        if (list % 5 == 4)
            xml += "    </folder>\n";
    }
    return xml + "  </channel>\n</Quenlark>\n";
}

void Report(const char* what, double ms, const char* goal, bool met)
{
    // The label is padded to 62 columns. "MISSED" is appended only when the goal check is false.
    std::printf("%-62s %9.2f ms  (%s)%s\n", what, ms, goal, met ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    // The default template is looked up relative to the program's own resolved path, one folder
    // above the one holding the executable.
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string templatePath =
        argc > 1 ? argv[1] : (self.parent_path() / "program" / "template" / "default.mdb").string();
    if (!fs::exists(templatePath))
    {
        std::fprintf(stderr, "No template database at %s\n", templatePath.c_str());
        return 1;
    }
    char pattern[] = "/tmp/quenlark-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    // Set before the first GetConfig call, so the config's subscription, icons and tree file paths
    // fall under the temporary folder.
    setenv("QUENLARK_DOCUMENTS_DIR", (std::string(pattern) + "/Documents").c_str(), 1);
    // The guard lives until main returns, covering every tree file load and save below.
    CXercesPlatformGuard xml;
    if (GetConfig() == nullptr || GetConfig()->GetSubscriptionFolder().GetPath().IsEmpty())
    {
        std::fprintf(stderr, "No data folder\n");
        return 1;
    }
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    const std::string icons = GetConfig()->GetIconsFolder().GetPath().GetString();
    fs::create_directories(folder);
    for (int n = 0; n < kIconFiles; ++n)
        std::ofstream(icons + "/icon" + std::to_string(n) + ".ico", std::ios::binary)
            << quenlark::test::IconFileBytes(static_cast<std::uint8_t>(40 * n), 0x80, 0xC0);
    for (int list = 0; list < kLists; ++list)
    {
        if (!FillDatabase(templatePath, folder, list))
        {
            std::fprintf(stderr, "Cannot fill %s\n", ListName(list).c_str());
            return 1;
        }
    }
    const std::string treeFile = GetConfig()->GetTreeFile().GetPath().GetString();
    // Written once here. Each run's Save below overwrites it, so later runs read the file the tree
    // itself saved.
    std::ofstream(treeFile) << TreeFileText();
    std::printf("%d lists, %d channels, %d items\n", kLists, kLists * kChannelsPerList,
                kLists * kChannelsPerList * kItemsPerChannel);

    // The store's own listing and the tree's load with every list filled, in turns.
    std::vector<double> listing;
    std::vector<double> loading;
    std::vector<double> parsing;
    std::vector<double> writing;
    int channels = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        // The reference opens each list with a new CFeedStore and lists its channels. Five such
        // timings are taken, interleaved with the tree loads.
        listing.push_back(Milliseconds([&] {
            for (int list = 0; list < kLists; ++list)
            {
                CFeedStore store;
                store.SetDatabaseFile(ListName(list).c_str());
                std::list<CUtf8String> titles;
                std::list<CUtf8String> feeds;
                store.ListChannels(titles, feeds);
            }
        }));
        // Loading with a null fill callback times the XML read and node building alone, with no
        // database reads.
        parsing.push_back(Milliseconds([&] {
            CTreeModel tree;
            CTreeFile::Load(treeFile.c_str(), tree, nullptr);
        }));
        // The tree is built outside the timed lambda, so neither its construction nor its
        // destruction is timed. The loaded tree is then the one saved.
        CTreeModel tree;
        loading.push_back(Milliseconds([&] {
            CTreeFile::Load(treeFile.c_str(), tree,
                            [](ITreePort& target, TreeItem list) { return FillListNode(target, list); });
        }));
        // Holds the node count of the last run's filled tree, printed as a check that the lists
        // were filled.
        channels = static_cast<int>(tree.GetCount());
        writing.push_back(Milliseconds([&] { CTreeFile::Save(treeFile.c_str(), tree); }));
    }
    std::printf("tree nodes after loading: %d\n", channels);
    const double listed = Median(listing);
    const double loaded = Median(loading);
    Report("feed store listing of every list (reference)", listed, "reference", true);
    Report("tree file read alone (lists not filled)", Median(parsing), "for information", true);
    // For example, a 40 ms reference allows 60 ms. A 55 ms load meets the goal at a ratio of
    // 1.375.
    Report("tree file read with every list filled", loaded, "goal <= 1.5x reference", loaded <= 1.5 * listed);
    std::printf("%-62s %9.2f x\n", "  ratio to the reference", loaded / listed);
    Report("tree file written", Median(writing), "goal <= 20 ms", Median(writing) <= 20.0);

    // A refresh pass's progress: one message per list, each handled on the UI thread.
    {
        CMainFrameCore frame;
        CTreeModel tree;
        CFramePanes panes;
        panes.tree = &tree;
        // The panes and handlers are in place before the tree loads, so the refresh messages below
        // find the filled tree.
        frame.AttachPanes(panes);
        RegisterFrameHandlers(frame);
        CTreeFile::Load(treeFile.c_str(), tree,
                        [](ITreePort& target, TreeItem list) { return FillListNode(target, list); });
        std::vector<double> updates;
        for (int run = 0; run < kRuns; ++run)
        {
            // Five passes over 50 lists give 250 separate timings, one per message.
            for (int list = 0; list < kLists; ++list)
                updates.push_back(Milliseconds([&] {
                    frame.GetRouter().Send(FrameMessages::WM_APP_FEED_REFRESHED, 0, 0,
                                           ListName(list).c_str());
                }));
        }
        const double longest = *std::max_element(updates.begin(), updates.end());
        std::vector<double> sorted = updates;
        std::sort(sorted.begin(), sorted.end());
        Report("progress update of one list (median)", Median(updates), "for information", true);
        // With 250 sorted values, 250 × 99 / 100 = 247, which is the third largest value.
        Report("progress update of one list (99th percentile)", sorted[sorted.size() * 99 / 100],
               "for information", true);
        // The goal applies only to the slowest single update, not to the median.
        Report("progress update of one list (longest)", longest, "goal <= 16 ms", longest <= 16.0);
        // The frame is shut down while its tree and panes are still in scope.
        frame.Shutdown();
    }

    // The config is dropped before its temporary folder is deleted.
    DeleteConfig();
    fs::remove_all(pattern);
    return 0;
}
