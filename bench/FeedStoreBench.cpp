// Speed of the feed store on a list file: storing a refresh, storing it again, purging, searching,
// loading a channel, listing channels with unread counts, and the store's insert rate against raw
// SQLite prepared inserts of the same rows in one transaction. Prints the median of a few runs of
// each with its goal.
//
// Usage: bench_FeedStoreBench [template database]; by default the template of the build's program
// folder ("../program/template/default.mdb" beside this program's folder).

#include "feeds/CFeedStore.h"
#include "feeds/CItemQuery.h"
#include "settings/CConfig.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kRuns = 5;

std::string g_template;
std::string g_folder;

double Milliseconds(const std::function<void()>& work)
{
    // The steady clock is used so that a change to the wall clock during a run cannot shift a
    // measurement. The time covers only the work itself, so callers put any setup outside the
    // lambda.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The values are taken by value and sorted, and the middle one is returned. With kRuns = 5 this is
// the third fastest. The vector must not be empty.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, double ms, double goal)
{
    // A result equal to the goal counts as missed. For example, 100.00 ms against a goal of 100
    // prints MISSED.
    std::printf("%-58s %9.2f ms  (goal < %.0f ms)%s\n", what, ms, goal, ms < goal ? "" : "  MISSED");
}

// A fresh list file from the template.
std::string FreshList(const std::string& name)
{
    // The companion -wal and -shm files are removed so that a journal left by an earlier run is
    // not applied to the new copy. Only the bare name is returned, since the store calls take it
    // as given. The raw SQLite path adds g_folder itself.
    fs::copy_file(g_template, g_folder + "/" + name, fs::copy_options::overwrite_existing);
    for (const char* suffix : {"-wal", "-shm"})
    {
        fs::remove(g_folder + "/" + name + suffix);
    }
    return name;
}

std::string FeedUrl(int feed)
{
    return "http://127.0.0.1:1/feeds/" + std::to_string(feed) + ".xml";
}

std::string ItemLink(int feed, int i)
{
    return "http://127.0.0.1:1/feeds/" + std::to_string(feed) + "/items/" + std::to_string(i) + ".html";
}

// A feed as the parsers leave it: `count` items from number `first`, every fifth with an enclosure
// when asked.
void Hold(CFeedStore& store, int feed, int first, int count, bool enclosures)
{
    // Reset clears what the previous Hold or store call left, so each call holds exactly the rows
    // described here.
    store.Reset();
    store.GetChannel().link = FeedUrl(feed).c_str();
    store.GetChannel().title = ("Channel " + std::to_string(feed)).c_str();
    store.GetChannel().ttl = "60";
    store.GetItems().reserve(static_cast<std::size_t>(count));
    for (int i = first; i < first + count; ++i)
    {
        CFeedItem item;
        const std::string n = std::to_string(i);
        item.title = ("Item number " + n + " of the benchmark feed").c_str();
        item.link = ItemLink(feed, i).c_str();
        // The word quenchers appears when i % 100 == 7, in one item per hundred. That makes 10 in
        // each 1,000-item feed, and the search check relies on this count.
        item.description = ("A description of item " + n +
                            " long enough to look like the first paragraph of a real news item, with a "
                            "sentence or two of text in it" +
                            (i % 100 == 7 ? " about quenchers." : "."))
                               .c_str();
        item.pubDate = "2006-01-02 15:04:05";
        item.author = "Someone";
        item.category = "News";
        // Every fifth item gets an enclosure when asked, which is 100 of 500, or 20%.
        if (enclosures && i % 5 == 0)
        {
            item.enclosureUrl =
                ("http://127.0.0.1:1/files/" + std::to_string(feed) + "/" + n + ".mp3").c_str();
            item.enclosureLength = "12345678";
            item.enclosureType = "audio/mpeg";
        }
        store.AddItem(item);
    }
}

void StoreOrDie(CFeedStore& store, const std::string& list, bool newSubscription)
{
    // Any failure ends the process, so no timing is ever reported for a store that did not happen.
    if (!store.StoreChannel(list.c_str(), false, newSubscription, false, false))
    {
        std::fprintf(stderr, "StoreChannel failed: %s\n", store.GetErrorText().GetString());
        std::exit(1);
    }
}

void BenchStore()
{
    std::vector<double> first;
    std::vector<double> again;
    for (int run = 0; run < kRuns; ++run)
    {
        const std::string list = FreshList("store.mdb");
        CFeedStore store;
        Hold(store, 1, 0, 500, true);
        first.push_back(Milliseconds([&] { StoreOrDie(store, list, true); }));
        // The store is refilled with the same 500 rows. The second StoreChannel, with
        // newSubscription false, then meets only items the list already has.
        Hold(store, 1, 0, 500, true);
        again.push_back(Milliseconds([&] { StoreOrDie(store, list, false); }));
    }
    Report("StoreChannel, 500 new items (20% with enclosures)", Median(first), 100);
    Report("StoreChannel, the same 500 items again", Median(again), 40);
}

void BenchPurge()
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
    {
        const std::string list = FreshList("purge.mdb");
        CFeedStore store;
        Hold(store, 1, 0, 5000, false);
        StoreOrDie(store, list, true);
        // This refresh holds items 250 to 4999. Items 0 to 249 are no longer present, so
        // PurgeOutdated should drop exactly those 250 and reload 4,750.
        Hold(store, 1, 250, 4750, false);
        times.push_back(Milliseconds([&] { store.PurgeOutdated(FeedUrl(1).c_str(), list.c_str(), false); }));
        if (store.GetItems().size() != 4750)
        {
            std::fprintf(stderr, "purge left %zu items\n", store.GetItems().size());
        }
    }
    Report("PurgeOutdated, 250 of 5,000 items (reload included)", Median(times), 50);
}

void BenchSearchLoadAndList()
{
    const std::string list = FreshList("search.mdb");
    {
        CFeedStore store;
        // Fifty feeds of 1,000 items each give the 50,000 rows that the search scans.
        for (int feed = 0; feed < 50; ++feed)
        {
            Hold(store, feed, 0, 1000, true);
            StoreOrDie(store, list, true);
        }
    }
    CFeedStore store;
    // No single feed is named here. The search runs over the whole list file.
    store.SetDatabaseFile(list.c_str());
    CItemQuery query(CItemQuery::kScopeAnyField);
    query.keywords = "quenchers";
    std::vector<double> search;
    std::vector<double> load;
    for (int run = 0; run < kRuns; ++run)
    {
        search.push_back(Milliseconds([&] { store.SearchIntoList(query, true); }));
        // Expected matches are 10 per feed times 50 feeds, or 500. A different count is printed
        // but the run goes on.
        if (store.GetItems().size() != 500)
        {
            std::fprintf(stderr, "search found %zu items\n", store.GetItems().size());
        }
        // Feed 7 is one of the stored feeds, so the load should return all 1,000 of its items.
        load.push_back(Milliseconds([&] { store.LoadChannel(FeedUrl(7).c_str(), list.c_str()); }));
        if (store.GetItems().size() != 1000)
        {
            std::fprintf(stderr, "load gave %zu items\n", store.GetItems().size());
        }
    }
    Report("SearchIntoList, four columns of 50,000 items", Median(search), 250);
    Report("LoadChannel, 1,000 items (20% with enclosures)", Median(load), 10);

    const std::string channels = FreshList("channels.mdb");
    {
        CFeedStore writer;
        for (int feed = 0; feed < 200; ++feed)
        {
            Hold(writer, feed, 0, 10, false);
            StoreOrDie(writer, channels, true);
        }
    }
    std::vector<double> listing;
    for (int run = 0; run < kRuns; ++run)
    {
        // A new reader is made each run, and SetDatabaseFile sits inside the timed lambda, so the
        // connection cost is part of each measurement.
        CFeedStore reader;
        std::list<CUtf8String> titles;
        std::list<CUtf8String> feeds;
        listing.push_back(Milliseconds([&] {
            reader.SetDatabaseFile(channels.c_str());
            reader.ListChannels(titles, feeds);
        }));
    }
    Report("ListChannels, 200 channels with unread counts (connect incl.)", Median(listing), 100);
}

// Raw SQLite: the same item rows through one prepared statement in one transaction.
double RawInsertMilliseconds(const std::string& path, const CFeedStore& rows)
{
    sqlite3* db = nullptr;
    // The file is opened without SQLITE_OPEN_CREATE, so it must already exist. FreshList has
    // copied it from the template.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    const double ms = Milliseconds([&] {
        sqlite3_stmt* insert = nullptr;
        // The attributes column is fixed at 0 and createdate at today's local date. Only ?1 to ?8
        // are bound per row.
        sqlite3_prepare_v2(db,
                           "insert into item (feed, title, link, description, pubdate, author, category, "
                           "subject, attributes, createdate) values(?1,?2,?3,?4,?5,?6,?7,?8,0,"
                           "date('now','localtime'))",
                           -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Every row gets the channel link as its feed column. SQLITE_STATIC means these strings
        // must stay alive until each step, which holds because rows outlives the statement.
        const char* feed = rows.GetChannel().link.GetString();
        for (const CFeedItem& item : rows.GetItems())
        {
            const CUtf8String* texts[] = {&item.title,  &item.link,     &item.description, &item.pubDate,
                                          &item.author, &item.category, &item.subject};
            sqlite3_bind_text(insert, 1, feed, -1, SQLITE_STATIC);
            // The seven texts go to parameters ?2 to ?8, in the order of the texts array.
            for (int i = 0; i < 7; ++i)
            {
                sqlite3_bind_text(insert, i + 2, texts[i]->GetString(), -1, SQLITE_STATIC);
            }
            sqlite3_step(insert);
            // Resetting allows the single prepared statement to be reused. Each row's binds then
            // overwrite the previous ones.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
    });
    sqlite3_close(db);
    return ms;
}

void BenchInsertRate()
{
    constexpr int kItems = 5000;
    std::vector<double> ratios;
    double storeMs = 0;
    double rawMs = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        CFeedStore store;
        Hold(store, 1, 0, kItems, false);
        const std::string list = FreshList("rate.mdb");
        storeMs = Milliseconds([&] { StoreOrDie(store, list, true); });
        // The store is refilled so the raw insert writes the same 5,000 rows that StoreChannel
        // just wrote.
        Hold(store, 1, 0, kItems, false);
        rawMs = RawInsertMilliseconds(g_folder + "/" + FreshList("raw.mdb"), store);
        // The ratio is taken within each run so both sides share that run's machine load. The
        // median of these ratios is reported.
        ratios.push_back(storeMs / rawMs);
    }
    // Rates come from the last run only. For example, 5,000 items in 250 ms gives 20,000 rows per
    // second.
    std::printf("Insert rate, %d items: store %.0f rows/s, raw SQLite %.0f rows/s (last run)\n", kItems,
                kItems * 1000.0 / storeMs, kItems * 1000.0 / rawMs);
    std::printf("%-58s %9.2f x   (goal < 5 x)%s\n", "Store time / raw SQLite time, median", Median(ratios),
                Median(ratios) < 5 ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    // /proc/self/exe gives this program's own path, so the default template is found relative to
    // its folder.
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    g_template = argc > 1 ? argv[1] : (self.parent_path() / "program" / "template" / "default.mdb").string();
    if (!fs::exists(g_template))
    {
        std::fprintf(stderr, "No template database at %s\n", g_template.c_str());
        return 1;
    }
    // mkdtemp replaces the XXXXXX in place. The pattern then names the created folder, which is
    // removed when the run ends.
    char pattern[] = "/tmp/quenlark-bench-XXXXXX";
    if (!mkdtemp(pattern))
    {
        return 1;
    }
    const std::string documents = std::string(pattern) + "/Documents";
    // The variable is set before the first GetConfig call, and the next line then checks that a
    // subscription folder path exists.
    setenv("QUENLARK_DOCUMENTS_DIR", documents.c_str(), 1);
    if (GetConfig() == nullptr || GetConfig()->GetSubscriptionFolder().GetPath().IsEmpty())
    {
        std::fprintf(stderr, "No data folder\n");
        return 1;
    }
    g_folder = GetConfig()->GetSubscriptionFolder().GetPath().GetString();
    // Purge by presence alone: the benchmark's items are all created today.
    CGeneralSettings general = GetConfig()->GetGeneralSettings();
    general.bPurgeItemOldThan = false;
    GetConfig()->SetGeneralSettings(general);
    // The folder must exist before FreshList copies the template into it.
    fs::create_directories(g_folder);

    // Each benchmark makes its own list under a different name, so none of them reads another's
    // rows.
    BenchStore();
    BenchPurge();
    BenchSearchLoadAndList();
    BenchInsertRate();

    // The configuration is deleted before the temporary folder that held its data is removed.
    DeleteConfig();
    fs::remove_all(pattern);
    return 0;
}
