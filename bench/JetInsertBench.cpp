// Insert rate of item rows through the Jet layer (Jet SQL text with UTF-16LE hexadecimal
// literals, translated, bound and run from the statement cache) against raw SQLite prepared
// inserts of the same values, each in one transaction on a fresh database in WAL mode.
// One run takes some 50 ms, so the pair is run many times (the order alternating, each on fresh
// files) and the medians and ranges of both times and of the per-pair ratio are printed.
//
// Usage: bench_JetInsertBench [runs] (default 21)

#include "platform/jet/JetCatalog.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Rows inserted in every run; it also turns the median times into rows per second.
constexpr int kRows = 10000;
constexpr int kDefaultRuns = 21;

// Both paths run this same schema. SQLite accepts the Jet type names as declared types. Because
// link is UNIQUE, every row needs its own link, which is why MakeRows puts the row number into it.
const char kSchema[] =
    "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, feed TEXT(255) COLLATE NOCASE, "
    "title TEXT(255) COLLATE NOCASE, link TEXT(255) COLLATE NOCASE UNIQUE, "
    "description MEMO COLLATE NOCASE, pubdate TEXT(255), author TEXT(255), "
    "category TEXT(255), subject TEXT(255), content MEMO, attributes INTEGER DEFAULT 0, "
    "createdate DATE, readstatus INTEGER DEFAULT 0, enclosure YESNO DEFAULT 0)";

using Row = std::array<std::string, 8>; // feed, title, link, description, pubdate, author, category, subject

// Writes each byte as one UTF-16LE code unit: the byte in hexadecimal followed by a zero high
// byte. For example, "Ab" becomes 0x41006200. An empty string yields '' instead, since a bare "0x"
// would not be a literal.
std::string HexLiteral(const std::string& ascii)
{
    if (ascii.empty())
        return "''";
    std::string out = "0x";
    // "%02X00" writes four characters plus the terminator, which fits in eight.
    char unit[8];
    for (unsigned char c : ascii)
    {
        std::snprintf(unit, sizeof unit, "%02X00", c);
        out += unit;
    }
    return out;
}

// The link is the only field that differs row to row while being UNIQUE, and the subject is always
// empty, so that column goes through the '' branch of HexLiteral.
std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        const std::string n = std::to_string(i);
        rows.push_back({"http://example.org/feed.xml", "Item number " + n + " of the benchmark feed",
                        "http://example.org/items/" + n + ".html",
                        "A description of item " + n +
                            " long enough to look like the first paragraph of a "
                            "real news item, with a sentence or two of text in it.",
                        "2006-01-02 15:04:05", "Someone", "News", ""});
    }
    return rows;
}

double Seconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

// Timing starts only after the schema exists and every statement text is built. So it covers the
// layer's translation, binding and execution of all rows inside one BEGIN/COMMIT.
double ThroughLayer(const std::string& path, const std::vector<Row>& rows)
{
    JetCatalog catalog;
    catalog.Create("Data Source=" + path);
    JetConnection& db = *catalog.ActiveConnection();
    db.Execute(kSchema);
    // The statement texts are built first: this measures the layer, not the text building.
    std::vector<std::string> statements;
    statements.reserve(rows.size());
    for (const Row& r : rows)
        statements.push_back("insert into item (feed, title, link, description, pubdate, author, category, "
                             "subject, attributes, createdate) values(" +
                             HexLiteral(r[0]) + "," + HexLiteral(r[1]) + "," + HexLiteral(r[2]) + "," +
                             HexLiteral(r[3]) + "," + HexLiteral(r[4]) + "," + HexLiteral(r[5]) + "," +
                             HexLiteral(r[6]) + "," + HexLiteral(r[7]) + ",0, Date())");
    const auto start = std::chrono::steady_clock::now();
    db.Execute("BEGIN");
    for (const std::string& statement : statements)
        db.Execute(statement);
    db.Execute("COMMIT");
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Sets the same WAL journal mode as the layer run. The clock starts before the prepare, so
// statement compilation counts against the raw side. SQLITE_STATIC is used because rows outlives
// every step and reset.
double RawSqlite(const std::string& path, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into item (feed, title, link, description, pubdate, author, category, subject, "
        "attributes, createdate) values(?,?,?,?,?,?,?,?,0,date('now','localtime'))",
        -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& r : rows)
    {
        for (int i = 0; i < 8; ++i)
            sqlite3_bind_text(insert, i + 1, r[i].data(), static_cast<int>(r[i].size()), SQLITE_STATIC);
        // A failed step is reported and the loop carries on. The time is still returned, so a
        // failure shows only on stderr.
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(db));
        // Reset lets the prepared statement run again with the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
    sqlite3_close(db);
    return elapsed;
}

struct Spread
{
    double median;
    double low;
    double high;
    double lowerQuartile;
    double upperQuartile;
};

// Takes the values by copy so sorting leaves the caller's order alone. Each fraction picks the
// nearest rank after rounding. With 21 runs, the median index is 0.5*20+0.5 = 10.5, truncated to
// 10, and the quartiles are indexes 5 and 15. The vector must not be empty: size()-1 would wrap
// around.
Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) {
        return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
    };
    return {at(0.5), values.front(), values.back(), at(0.25), at(0.75)};
}

// Builds the printf format at run time. Format must consume exactly one double, since it is used
// five times.
void PrintSpread(const char* what, const Spread& spread, const char* format)
{
    const std::string line = std::string("%-30s median ") + format + "  quartiles " + format + " - " +
                             format + "  range " + format + " - " + format + "\n";
    std::printf(line.c_str(), what, spread.median, spread.lowerQuartile, spread.upperQuartile, spread.low,
                spread.high);
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric or negative argument makes atoi give zero or less, which is raised to one run,
    // so SpreadOf never sees an empty vector.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/jet-insert-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
    if (!mkdtemp(folder.data()))
        return 1;
    const std::vector<Row> rows = MakeRows();
    int status = 0;
    try
    {
        std::vector<double> rawTimes;
        std::vector<double> layerTimes;
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run)
        {
            const std::string prefix = folder + "/" + std::to_string(run);
            double raw = 0;
            double layer = 0;
            // Alternating which goes first, so that neither always meets the warmer caches.
            if (run % 2 == 0)
            {
                raw = RawSqlite(prefix + "-raw.mdb", rows);
                layer = ThroughLayer(prefix + "-layer.mdb", rows);
            }
            else
            {
                layer = ThroughLayer(prefix + "-layer.mdb", rows);
                raw = RawSqlite(prefix + "-raw.mdb", rows);
            }
            rawTimes.push_back(raw);
            layerTimes.push_back(layer);
            // The ratio is taken per pair, so both sides of each ratio share the same machine
            // conditions.
            ratios.push_back(layer / raw);
            // Deletes both databases and their WAL side files after each pair, so every run starts
            // on fresh files and the folder does not grow with the run count.
            for (const char* kind : {"-raw.mdb", "-layer.mdb"})
                for (const char* suffix : {"", "-wal", "-shm"})
                    std::filesystem::remove(prefix + kind + suffix);
        }
        const Spread raw = SpreadOf(rawTimes);
        const Spread layer = SpreadOf(layerTimes);
        std::printf("rows: %d in one transaction, %d runs of each\n", kRows, runs);
        PrintSpread("raw SQLite prepared inserts, s", raw, "%.4f");
        PrintSpread("Jet layer, hex literals, s", layer, "%.4f");
        std::printf("raw SQLite: %.0f rows/s, Jet layer: %.0f rows/s (medians)\n", kRows / raw.median,
                    kRows / layer.median);
        PrintSpread("layer time / raw time", SpreadOf(ratios), "%.2f");
    }
    catch (const JetError& error)
    {
        std::fprintf(stderr, "%s\n", error.Report().c_str());
        status = 1;
    }
    // The error_code overload keeps a failed removal from throwing, so the status already decided
    // is returned.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
