// Speed of an OPML import: a file of 5,000 feed outlines read as the import dialog reads it, and
// every feed then subscribed into one list as the frame does it (fetched, stored, its node added
// and shown), against the engine's own fetching and storing of the same channels into a list of
// its own. The feeds are local files ("file://"), so no network is measured. Prints both times and
// their ratio against its goal (at most 2x).
//
// Usage: bench_OpmlImportBench [outlines] [template database]; by default 5000 outlines and the
// template of the build's program folder.

#include "feeds/CFeedStore.h"
#include "settings/CConfig.h"
#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/opml/OpmlImportRows.h"
#include "ui/core/tree/CTreeModel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kItemsPerFeed = 5;
constexpr double kGoalRatio = 2.0;
constexpr int kFetchTimeoutSeconds = 60;

std::string FeedXml(int feed)
{
    const std::string id = std::to_string(feed);
    std::string xml = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed " + id +
                      "</title><link>http://127.0.0.1:1/" + id +
                      "/</link><description>Bench feed</description>";
    for (int item = 0; item < kItemsPerFeed; ++item)
    {
        const std::string link = "http://127.0.0.1:1/" + id + "/" + std::to_string(item) + ".html";
        xml += "<item><title>Item " + std::to_string(item) + " of feed " + id + "</title><link>" + link +
               "</link><guid>" + link + "</guid><description>Some text of the item.</description></item>";
    }
    return xml + "</channel></rss>\n";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int outlines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string templateDb =
        argc > 2 ? argv[2] : (self.parent_path() / "program" / "template" / "default.mdb").string();
    if (outlines <= 0 || !fs::exists(templateDb))
    {
        std::fprintf(stderr, "Usage: %s [outlines] [template database]\n", argv[0]);
        return 1;
    }
    char pattern[] = "/tmp/quenlark-opml-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    setenv("QUENLARK_DOCUMENTS_DIR", (std::string(pattern) + "/Documents").c_str(), 1);
    if (GetConfig() == nullptr || GetConfig()->GetSubscriptionFolder().GetPath().IsEmpty())
        return 1;
    const std::string folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    fs::create_directories(folder);
    fs::copy_file(templateDb, folder + "/default.mdb");
    fs::copy_file(templateDb, folder + "/baseline.mdb");
    std::ofstream(GetConfig()->GetTreeFile().GetPath().GetString())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quenlark><channel name=\"Quenlark\" "
           "type=\"newsfeed\" "
           "status=\"expand\"><newsfeed name=\"News\" url=\"default.mdb\" "
           "status=\"expand\"/></channel></Quenlark>\n";

    // The feeds as local files, and the outline file naming them, in folders of ten.
    const std::string feeds = std::string(pattern) + "/feeds";
    fs::create_directories(feeds);
    std::string opml =
        "<?xml version=\"1.0\"?>\n<opml version=\"1.1\"><head><title>Bench</title></head><body>\n";
    std::vector<CUtf8String> urls;
    for (int feed = 0; feed < outlines; ++feed)
    {
        const std::string path = feeds + "/" + std::to_string(feed) + ".xml";
        std::ofstream(path) << FeedXml(feed);
        urls.emplace_back(("file://" + path).c_str());
        if (feed % 10 == 0)
            opml += std::string(feed == 0 ? "" : "</outline>") + "<outline text=\"Folder " +
                    std::to_string(feed / 10) + "\">";
        opml += "<outline type=\"rss\" text=\"Feed " + std::to_string(feed) + "\" xmlUrl=\"" +
                urls.back().GetString() + "\"/>\n";
    }
    opml += "</outline></body></opml>\n";
    const std::string opmlPath = std::string(pattern) + "/import.opml";
    std::ofstream(opmlPath) << opml;

    // The engine alone: each channel fetched and stored.
    auto start = std::chrono::steady_clock::now();
    int stored = 0;
    for (const CUtf8String& url : urls)
    {
        CFeedStore store;
        store.SetDatabaseFile("baseline.mdb");
        if (!store.FetchAndParse(url, kFetchTimeoutSeconds, /*loginFlag=*/false, /*showErrors=*/false))
            continue;
        store.GetChannel().link = url;
        stored += store.StoreChannel("baseline.mdb", /*showErrors=*/false, /*checkExisting=*/true,
                                     /*autoArchive=*/false, /*autoDownload=*/false)
                      ? 1
                      : 0;
    }
    const double baseline = Seconds(start);

    // The import: the dialog's reading, then the frame's subscription of every row.
    CTreeModel tree;
    CMainFrameCore frame;
    CFramePanes panes;
    panes.tree = &tree;
    frame.AttachPanes(panes);
    RegisterFrameHandlers(frame);
    frame.LoadFeedTree();
    const TreeItem list =
        FindTreeItem(tree, CUtf8String("News"), kNoTreeItem, TreeMatch::Label, TreeNodeList);
    start = std::chrono::steady_clock::now();
    std::vector<COpmlImportRow> rows;
    CUtf8String title;
    ReadImportFile(CUtf8String(opmlPath.c_str()), rows, title);
    const double reading = Seconds(start);
    std::vector<CUtf8String> chosen;
    for (const COpmlImportRow& row : rows)
        chosen.push_back(row.feedUrl);
    const std::size_t subscribed = list != kNoTreeItem ? SubscribeFeeds(frame, list, chosen) : 0;
    const double import = Seconds(start);
    frame.Shutdown();

    std::printf("OPML import of %d outlines (%d items each, file:// feeds)\n", outlines, kItemsPerFeed);
    std::printf("  engine's own storing:        %8.2f s  (%d channels)\n", baseline, stored);
    std::printf("  import (reading + frame):    %8.2f s  (%zu rows, %zu subscribed; reading %.3f s)\n",
                import, rows.size(), subscribed, reading);
    const double ratio = baseline > 0 ? import / baseline : 0;
    std::printf("  ratio:                       %8.2fx (goal <= %.0fx)%s\n", ratio, kGoalRatio,
                ratio <= kGoalRatio && subscribed == static_cast<std::size_t>(outlines) ? "" : "  MISSED");

    DeleteConfig();
    fs::remove_all(pattern);
    return 0;
}
