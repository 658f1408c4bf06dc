// The contract between the feed store and the template list database: every statement shape the
// store, the purge, the search and the enclosure code write, filled the way they fill it (texts
// as hexadecimal literals, numbers bare, the quoted forms quoted), runs through the Jet layer on a
// copy of the template and does what the store expects of it.

#include "feeds/CItemQuery.h"
#include "feeds/ItemQuerySql.h"
#include "feeds/SqlText.h"
#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The channel's key; the set-up gives all three items this feed, so per-feed counts below start at
// 3.
const std::string kFeed = "http://news.example.com/rss.xml";
const std::string kRenamedFeed = "http://news.example.com/atom.xml";
// The apostrophe, '?' and '&' ride inside the hexadecimal literal unchanged, so every statement
// that names this link also checks that no quoting is needed for it.
const std::string kLink1 = "http://news.example.com/2024/it's-here?id=1&x=2";
const std::string kLink2 = "http://news.example.com/2024/second";
const std::string kLink3 = "http://news.example.com/2024/third";
const std::string kEnclosure1 = "http://media.example.com/show/ep1.mp3";
// The refused and the torrent steps use it under the second item, which has no enclosure in the
// set-up.
const std::string kEnclosure2 = "http://media.example.com/show/ep2.torrent";
// Because items take 2, the purge's "attributes <> 1" matches all three items until one is marked
// with 1.
const int kChannelAttributes = 2; // automatic download; the items take it as their attributes

// Gives "0x" and four hexadecimal digits per UTF-16 unit, or "''" for the empty text, so callers
// put it where a bare %s stands, with no quotes around it.
std::string Lit(const std::string& text)
{
    return SqlTextLiteral(text.c_str()).GetString();
}

// Text for the statements that put the quotes around "%s" themselves.
std::string Quoted(const std::string& text)
{
    return SqlQuotedText(text.c_str()).GetString();
}

// The printf attribute lets the compiler check each %s and %d against its argument in the Sql
// calls below.
std::string Sql(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Sql(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    // vasprintf allocates a buffer as long as the result, so no statement is cut short, however
    // long the literals are (each text character costs at least four digits).
    const int length = vasprintf(&text, format, args);
    va_end(args);
    // A negative length means the formatting failed; the step then gets an empty statement rather
    // than reading the buffer.
    std::string result = length >= 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
    free(text);
    return result;
}

// Local day, `daysAgo` days back, as "YYYY-MM-DD".
std::string Day(int daysAgo)
{
    // mktime below brings an out-of-range day back into the calendar: on 3 March of a common year,
    // daysAgo 5 leaves tm_mday at -2, which becomes 26 February. A negative daysAgo gives a day
    // ahead, as Day(-1) for tomorrow.
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    local.tm_mday -= daysAgo;
    local.tm_hour = 12; // clear of daylight-saving changes
    // Called only to normalize `local` in place; its return value is not needed.
    std::mktime(&local);
    // "YYYY-MM-DD" takes 10 characters plus the NUL, well inside 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Local time `offsetSeconds` from now as "YYYY-MM-DD HH:MM:SS", the form Now() stores.
std::string LocalTime(long offsetSeconds)
{
    // The tests use it to put lastupdate a set number of seconds behind Now() (-7200 for two
    // hours) so the DateDiff checks have a known distance.
    const std::time_t when = std::time(nullptr) + offsetSeconds;
    std::tm local = {};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// What Run checks after a step's statement has run.
enum class Expect
{
    Rows,    // a SELECT: the rows it returns
    Changes, // an INSERT, UPDATE or DELETE: the rows it changes
    // Passes only if Execute throws a JetError carrying kJetErrIntegrity; any statement that runs
    // fails the step.
    Refused  // refused as a duplicate key
};

struct Step
{
    std::string sql;
    Expect kind;
    // The expected number of rows returned or changed, by kind; a Refused step does not read it.
    long long count;
    // Values of the first row by column position; nullopt for Null.
    std::vector<std::pair<int, std::optional<std::string>>> firstRow = {};
};

class StatementShapesTest : public ::testing::Test
{
protected:
    // Each test works on its own copy of the template file, so every test starts from the same
    // rows and nothing reaches the template itself.
    void SetUp() override
    {
        // The set-up rows: the channel, then three items in insertion order (so their ids rise
        // with it), then the first item's enclosure, whose feed column holds the item's link, then
        // the item's flag.
        const std::string path = m_dir.File("default.mdb");
        std::filesystem::copy_file(quenlark::test::TemplateDatabase(), path);
        m_db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path +
                  ";Jet OLEDB:Database Password=morvak;");
        // What a new subscription stores: the channel row, three items (the third newest) and the
        // first item's enclosure.
        Run({
            {Sql("INSERT INTO channel (feed, description, title, copyright, generator, [language], "
                 "lastbuilddate, ttl, "
                 "webmaster, attributes ) VALUES(%s, %s, %s, %s, %s, %s, %s, %s, %s, %d)",
                 Lit(kFeed).c_str(), Lit("Daily news").c_str(), Lit("Tom's feed").c_str(), Lit("").c_str(),
                 Lit("gen 1.0").c_str(), Lit("en-us").c_str(), Lit("Mon, 02 Jan 2006 15:04:05 GMT").c_str(),
                 "60", Lit("").c_str(), kChannelAttributes),
             Expect::Changes, 1},
            {InsertItem(kLink1, "It's news"), Expect::Changes, 1},
            {InsertItem(kLink2, "Second"), Expect::Changes, 1},
            {InsertItem(kLink3, "Third"), Expect::Changes, 1},
            {Sql("INSERT INTO enclosure (feed, link, length, type ) VALUES(%s, %s, %s, %s)",
                 Lit(kLink1).c_str(), Lit(kEnclosure1).c_str(), "12345", Lit("audio/mpeg").c_str()),
             Expect::Changes, 1},
            {Sql("UPDATE item set enclosure=true where link=%s", Lit(kLink1).c_str()), Expect::Changes, 1},
        });
    }

    // Every item shares the feed, body, pubdate, author and category and gets attributes 2; Date()
    // stores today, which the loader's query reads back as Day(0).
    static std::string InsertItem(const std::string& link, const std::string& title)
    {
        return Sql("insert into item (feed, title, link, description, pubdate, author, category, subject, "
                   "attributes, "
                   "createdate) values(%s,%s,%s,%s,%s,%s,%s,%s,%d, Date())",
                   Lit(kFeed).c_str(), Lit(title).c_str(), Lit(link).c_str(), Lit("<p>Body</p>").c_str(),
                   Lit("2006-01-02 15:04:05").c_str(), Lit("Ann").c_str(), Lit("World").c_str(),
                   Lit("").c_str(), kChannelAttributes);
    }

    // Steps run in order on the same connection, so each sees what the earlier ones changed; a
    // failed check or a JetError marks the test failed but the later steps still run.
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.sql);
            try
            {
                long long changed = 0;
                // Execute reports the changed row count through `changed`; for a SELECT only the
                // recordset is read.
                JetRecordset rows = m_db.Execute(step.sql, &changed);
                // Getting here means the statement ran without an error, which is itself the
                // failure for a Refused step.
                if (step.kind == Expect::Refused)
                {
                    ADD_FAILURE() << "the statement was not refused";
                    continue;
                }
                // Example: a SELECT expecting 3 rows compares RecordCount to 3, while an UPDATE
                // expecting 1 compares `changed` to 1.
                EXPECT_EQ(step.kind == Expect::Rows ? rows.RecordCount() : changed, step.count);
                // An empty result has no current row to read; a missing row is already reported by
                // the count check above.
                if (step.firstRow.empty() || rows.RecordCount() == 0)
                    continue;
                for (const auto& [position, expected] : step.firstRow)
                {
                    // The recordset has not been moved, so this reads the first row; for the
                    // loader's item query that is the highest id.
                    const JetValue& value = rows.CurrentValue(position);
                    if (expected)
                    {
                        EXPECT_FALSE(value.IsNull()) << "column " << position;
                        // Values compare as text: numbers as their digits and a true Yes/No field
                        // as "-1".
                        EXPECT_EQ(value.ToText(), *expected) << "column " << position;
                    }
                    else
                        EXPECT_TRUE(value.IsNull()) << "column " << position << ": " << value.ToText();
                }
            }
            catch (const JetError& error)
            {
                // Only the duplicate-key error counts as a refusal; any other error, or this one
                // on a step not meant to be refused, fails the step with its report.
                if (step.kind == Expect::Refused)
                    EXPECT_EQ(error.Error(), kJetErrIntegrity) << error.Report();
                else
                    ADD_FAILURE() << error.Report();
            }
        }
    }

    // Declared before m_db, so it is destroyed after it (members go in reverse order) and the
    // connection ends before the directory does.
    quenlark::test::TempDir m_dir;
    JetConnection m_db;
};

// Walks the channel row through the loader, the due-for-refresh test, the settings updates, a feed
// rename and removal.
TEST_F(StatementShapesTest, ChannelRowFromSubscriptionToRemoval)
{
    // `f` points into `feed`, which lives to the end of the test, so every Sql call below may use
    // it.
    const std::string feed = Lit(kFeed);
    const char* f = feed.c_str();
    // Due-check trace: lastupdate Null gives no row; after Now() the gap is 0 minutes, not over
    // 60; set two hours back it is 120 minutes, over 60 but not over 180.
    Run({
        {Sql("SELECT * FROM %s where %s=%s", "channel", "feed", f), Expect::Rows, 1},
        // The loader's positions; a new subscription has never been refreshed.
        {Sql("select * from channel where feed = '%s'", Quoted(kFeed).c_str()),
         Expect::Rows,
         1,
         {{0, kFeed},
          {1, "Daily news"},
          {2, "Tom's feed"},
          {4, "gen 1.0"},
          {5, "en-us"},
          {6, "Mon, 02 Jan 2006 15:04:05 GMT"},
          {7, "60"},
          {9, "2"},
          {10, "0"},
          {11, "0"},
          {12, std::nullopt}}},
        {Sql("select ttl from channel where feed = %s", f), Expect::Rows, 1, {{0, "60"}}},
        {Sql("select attributes from channel where feed = %s", f), Expect::Rows, 1, {{0, "2"}}},
        // A Null last update makes no row due and no error: the store itself counts it as due.
        {Sql("SELECT * FROM channel where feed = %s and DateDiff('n',lastupdate,Now())>%d", f, 60),
         Expect::Rows, 0},
        {Sql("UPDATE channel SET lastupdate=Now() where feed=%s", f), Expect::Changes, 1},
        {Sql("SELECT * FROM channel where feed = %s and DateDiff('n',lastupdate,Now())>%d", f, 60),
         Expect::Rows, 0},
        // (test set-up: the last refresh two hours ago)
        {Sql("update channel set lastupdate=%s where feed = %s", Lit(LocalTime(-2 * 3600)).c_str(), f),
         Expect::Changes, 1},
        {Sql("SELECT * FROM channel where feed = %s and DateDiff('n',lastupdate,Now())>%d", f, 60),
         Expect::Rows, 1},
        {Sql("SELECT * FROM channel where feed = %s and DateDiff('n',lastupdate,Now())>%d", f, 180),
         Expect::Rows, 0},
        {Sql("update channel set ttl='%d' where feed = %s", 30, f), Expect::Changes, 1},
        {Sql("select ttl from channel where feed = %s", f), Expect::Rows, 1, {{0, "30"}}},
        {Sql("update channel set attributes='%d' where feed = %s", 1, f), Expect::Changes, 1},
        {Sql("select attributes from channel where feed = %s", f), Expect::Rows, 1, {{0, "1"}}},
        {Sql("update channel set title=%s where feed = %s", Lit("Renamed").c_str(), f), Expect::Changes, 1},
        {"select distinct title, feed from channel order by title",
         Expect::Rows,
         1,
         {{0, "Renamed"}, {1, kFeed}}},
        {"select feed from channel", Expect::Rows, 1, {{0, kFeed}}},
        {Sql("update channel set channel.feed=%s where channel.feed = %s", Lit(kRenamedFeed).c_str(), f),
         Expect::Changes, 1},
        {Sql("SELECT * FROM %s where %s=%s", "channel", "feed", f), Expect::Rows, 0},
        {Sql("delete * from channel where feed = %s", Lit(kRenamedFeed).c_str()), Expect::Changes, 1},
        {"select feed from channel", Expect::Rows, 0},
    });
}

// Checks that the link is the item's unique key without regard to letter case, the loader's
// read-back positions, the enclosure joins, the read marks and hiding by negative attributes.
TEST_F(StatementShapesTest, ItemsAreKeyedByLinkAndReadBackByPosition)
{
    // Read-mark trace: the first UPDATE of link 1 changes 1 row and the repeat changes 0, since
    // readstatus is no longer 0; the feed-wide one then marks the other 2.
    const std::string feed = Lit(kFeed);
    const char* f = feed.c_str();
    const std::string link1 = Lit(kLink1);
    const char* l1 = link1.c_str();
    // The refused insert differs from the second link only in letter case, and a look-up with a
    // changed case of the first link still finds its row.
    Run({
        // The same link in other letters is the same item.
        {InsertItem("HTTP://NEWS.EXAMPLE.COM/2024/SECOND", "Second again"), Expect::Refused, 0},
        {Sql("select * from item where attributes>=0 and feed = '%s' order by id desc, pubDate desc, "
             "readStatus "
             "asc, title asc",
             Quoted(kFeed).c_str()),
         Expect::Rows,
         3,
         {{1, "Third"},
          {2, kLink3},
          {3, "<p>Body</p>"},
          {4, "2006-01-02 15:04:05"},
          {5, "Ann"},
          {6, "World"},
          {7, ""},
          {8, "2"},
          {9, "0"},
          {10, kFeed},
          {11, ""},
          {12, Day(0)},
          {13, "0"}}},
        {Sql("select title, description, pubdate, author, category, subject, content from item where link = "
             "%s",
             l1),
         Expect::Rows,
         1,
         {{0, "It's news"}, {6, ""}}},
        {Sql("select content from item where link = %s", l1), Expect::Rows, 1, {{0, ""}}},
        {Sql("select feed from item where link = %s",
             Lit("HTTP://news.example.com/2024/IT'S-HERE?id=1&x=2").c_str()),
         Expect::Rows,
         1,
         {{0, kFeed}}},
        // The enclosure tests of the store: is this link stored with an enclosure, with this one?
        {Sql("SELECT i.id FROM item as i,enclosure as e where i.link = e.feed and i.link=%s", l1),
         Expect::Rows, 1},
        {Sql("SELECT i.id FROM item as i,enclosure as e where i.link = e.feed and i.link=%s",
             Lit(kLink2).c_str()),
         Expect::Rows, 0},
        {Sql("SELECT i.id FROM item as i,enclosure as e where i.link = e.feed and i.link=%s and e.link=%s",
             l1, Lit(kEnclosure1).c_str()),
         Expect::Rows, 1},
        {Sql("SELECT i.id FROM item as i,enclosure as e where i.link = e.feed and i.link=%s and e.link=%s",
             l1, Lit(kEnclosure2).c_str()),
         Expect::Rows, 0},
        {Sql("UPDATE item SET readstatus = 1 WHERE readstatus = 0 and link = %s", l1), Expect::Changes, 1},
        {Sql("UPDATE item SET readstatus = 1 WHERE readstatus = 0 and link = %s", l1), Expect::Changes, 0},
        {Sql("select readstatus from item where feed = '%s' and readstatus=0", Quoted(kFeed).c_str()),
         Expect::Rows, 2},
        {Sql("UPDATE item SET readStatus=1 WHERE readStatus=0 and feed=%s", f), Expect::Changes, 2},
        {Sql("select readstatus from item where feed = '%s' and readstatus=0", Quoted(kFeed).c_str()),
         Expect::Rows, 0},
        {Sql("update item set attributes=%d where link = %s", 1, Lit(kLink2).c_str()), Expect::Changes, 1},
        {Sql("update item set attributes=-1 where feed = %s", f), Expect::Changes, 3},
        {Sql("select * from item where attributes>=0 and feed = '%s' order by id desc, pubDate desc, "
             "readStatus "
             "asc, title asc",
             Quoted(kFeed).c_str()),
         Expect::Rows, 0},
        {Sql("delete * from item where feed = %s", f), Expect::Changes, 3},
    });
}

// Two items share the title; the second's link differs from the target only where the target has
// '_'.
TEST_F(StatementShapesTest, AggregatorRepairMatchesTheTargetLiterally)
{
    const std::string title = Lit("Story");
    const char* t = title.c_str();
    // The target holds '_', which LIKE reads as any one character, so "storyX1" matches it too.
    const std::string target = "url=http://site.example/story_1.html&";
    // The last step's target holds no '_', and the first item's link no longer contains "url=", so
    // the open pattern then matches only the second item.
    Run({
        {InsertItem("http://agg.example.com/news/?url=http://site.example/story_1.html&cid=1", "Story"),
         Expect::Changes, 1},
        {InsertItem("http://agg.example.com/news/?url=http://site.example/storyX1.html&cid=2", "Story"),
         Expect::Changes, 1},
        // As written, the link's own '_' is a wildcard and a second story matches too ...
        {Sql("SELECT link FROM item WHERE item.title = %s and item.link LIKE '%%'+%s+'%%'", t,
             Lit(target).c_str()),
         Expect::Rows, 2},
        // ... so the store writes the target as a literal pattern.
        {Sql("SELECT link FROM item WHERE item.title = %s and item.link LIKE %s", t,
             SqlLikePattern(target.c_str(), CItemQuery::kMatchContains).GetString()),
         Expect::Rows, 1},
        {Sql("UPDATE item SET item.link=%s, item.description=%s, item.pubdate=%s WHERE item.title = %s and "
             "item.link "
             "LIKE %s ",
             Lit("http://site.example/story_1.html").c_str(), Lit("New text").c_str(),
             Lit("2024-05-01 08:00:00").c_str(), t,
             SqlLikePattern(target.c_str(), CItemQuery::kMatchContains).GetString()),
         Expect::Changes, 1},
        {Sql("select title, description, pubdate, author, category, subject, content from item where link = "
             "%s",
             Lit("http://site.example/story_1.html").c_str()),
         Expect::Rows,
         1,
         {{1, "New text"}, {2, "2024-05-01 08:00:00"}}},
        {Sql("UPDATE item SET item.link=%s, item.description=%s, item.pubdate=%s WHERE item.title = %s and "
             "item.link "
             "LIKE '%%'+%s+'%%' ",
             Lit("http://site.example/storyX1.html").c_str(), Lit("").c_str(), Lit("").c_str(), t,
             Lit("url=http://site.example/storyX1.html&").c_str()),
         Expect::Changes, 1},
    });
}

// Purge trace: link 2 is marked 1 and kept; link 1 is 7 days old, which is not over 7; only link
// 3, 8 days old, is selected and deleted.
TEST_F(StatementShapesTest, PurgeSelectsOldItemsNotMarkedToKeep)
{
    const std::string feed = Lit(kFeed);
    const char* f = feed.c_str();
    // The second DELETE of the same link changes 0 rows, so a repeated purge is harmless; the
    // channel row stays throughout.
    Run({
        {Sql("select link from item where feed = %s and attributes <> 1", f), Expect::Rows, 3},
        {Sql("update item set attributes=%d where link = %s", 1, Lit(kLink2).c_str()), Expect::Changes, 1},
        {Sql("select link from item where feed = %s and attributes <> 1", f), Expect::Rows, 2},
        // (test set-up: the kept item and the third are 8 days old, the first 7)
        {Sql("update item set createdate=%s where link <> %s", Lit(Day(8)).c_str(), Lit(kLink1).c_str()),
         Expect::Changes, 2},
        {Sql("update item set createdate=%s where link = %s", Lit(Day(7)).c_str(), Lit(kLink1).c_str()),
         Expect::Changes, 1},
        {Sql("select link from item where feed = %s and attributes <> 1 and DateDiff('d', createdate, "
             "Date())>%d",
             f, 7),
         Expect::Rows,
         1,
         {{0, kLink3}}},
        {Sql("DELETE FROM item WHERE feed = %s and link = %s ", f, Lit(kLink3).c_str()), Expect::Changes, 1},
        {Sql("DELETE FROM item WHERE feed = %s and link = %s ", f, Lit(kLink3).c_str()), Expect::Changes, 0},
        // The purged item's enclosure goes with it (read, then deleteRows).
        {Sql("select localfile from enclosure where feed = %s", Lit(kLink1).c_str()),
         Expect::Rows,
         1,
         {{0, ""}}},
        {Sql("select link from enclosure where feed = %s", Lit(kLink1).c_str()),
         Expect::Rows,
         1,
         {{0, kEnclosure1}}},
        {Sql("select type from enclosure where feed = %s", Lit(kLink1).c_str()),
         Expect::Rows,
         1,
         {{0, "audio/mpeg"}}},
        {Sql("delete from enclosure where feed = %s", Lit(kLink1).c_str()), Expect::Changes, 1},
        {"select feed from channel", Expect::Rows, 1},
    });
}

// Covers the enclosure unique link, the download bookkeeping on localfile and length, the joins
// over enclosure, item and channel, and the image and icon rows with their channel flags.
TEST_F(StatementShapesTest, EnclosuresImagesAndIcons)
{
    const std::string feed = Lit(kFeed);
    const char* f = feed.c_str();
    const std::string link1 = Lit(kLink1);
    const char* l1 = link1.c_str();
    // The channel's positions 10 and 11 were "0" after the set-up and read "-1" once the image and
    // icon flags are set.
    Run({
        // An enclosure already stored is refused, under any item.
        {Sql("INSERT INTO enclosure (feed, link, length, type ) VALUES(%s, %s, %s, %s)", Lit(kLink2).c_str(),
             Lit(kEnclosure1).c_str(), "0", Lit("").c_str()),
         Expect::Refused, 0},
        {Sql("select localfile from enclosure where link = '%s'", Quoted(kEnclosure1).c_str()),
         Expect::Rows,
         1,
         {{0, ""}}},
        {Sql("UPDATE enclosure set localfile='' where link = '%s'", Quoted(kEnclosure1).c_str()),
         Expect::Changes, 1},
        {Sql("update enclosure set localfile=%s, length = %d  where feed = %s", Lit("ep1.mp3").c_str(), 12000,
             l1),
         Expect::Changes, 1},
        {Sql("update enclosure set type='%s' where feed = %s", Quoted("audio/x-mpeg").c_str(), l1),
         Expect::Changes, 1},
        {Sql("select localfile from enclosure where feed = %s", l1), Expect::Rows, 1, {{0, "ep1.mp3"}}},
        {Sql("select * from enclosure where feed = %s", l1),
         Expect::Rows,
         1,
         {{0, kLink1}, {1, kEnclosure1}, {2, "12000"}, {3, "audio/x-mpeg"}, {4, "ep1.mp3"}}},
        {"select localfile from enclosure", Expect::Rows, 1, {{0, "ep1.mp3"}}},
        {Sql("SELECT e.feed, c.title, e.link, e.type, e.localfile, e.length FROM enclosure AS e, item AS i, "
             "channel "
             "AS c WHERE e.feed = i.link and i.feed = c.feed and c.feed=%s",
             f),
         Expect::Rows,
         1,
         {{0, kLink1}, {1, "Tom's feed"}, {2, kEnclosure1}, {5, "12000"}}},
        {Sql("SELECT e.feed, c.title, e.link, e.type, e.localfile FROM enclosure AS e, item AS i, channel AS "
             "c WHERE "
             "e.feed = i.link and i.feed = c.feed and c.feed=%s",
             f),
         Expect::Rows, 1},
        {Sql("update enclosure set localfile='', length = 0 where feed = %s", l1), Expect::Changes, 1},
        {Sql("select * from enclosure where feed = %s", l1), Expect::Rows, 1, {{2, "0"}, {4, ""}}},
        // A torrent link of the second item becomes its enclosure.
        {Sql("INSERT INTO enclosure (feed, link, length, type ) VALUES(%s, %s, %s, %s)", Lit(kLink2).c_str(),
             Lit(kEnclosure2).c_str(), "0", Lit("application/x-bittorrent").c_str()),
         Expect::Changes, 1},
        {Sql("UPDATE item set enclosure=true where link=%s", Lit(kLink2).c_str()), Expect::Changes, 1},
        {Sql("select * from item where attributes>=0 and feed = '%s' order by id desc, pubDate desc, "
             "readStatus "
             "asc, title asc",
             Quoted(kFeed).c_str()),
         Expect::Rows,
         3,
         {{2, kLink3}, {9, "0"}}},
        {Sql("select enclosure from item where link = %s", Lit(kLink2).c_str()),
         Expect::Rows,
         1,
         {{0, "-1"}}},
        {Sql("select localfile from enclosure where link = %s", Lit(kEnclosure2).c_str()), Expect::Rows, 1},
        {Sql("delete * from enclosure where link = %s", Lit(kEnclosure2).c_str()), Expect::Changes, 1},
        // The channel image (an empty height written as 0) and the favicon.
        {Sql("INSERT INTO [image] (feed, link, title, description, url, width, height ) VALUES(%s, %s, %s, "
             "%s, %s, "
             "%s, %s)",
             f, Lit("http://news.example.com/").c_str(), Lit("Tom's logo").c_str(), Lit("").c_str(),
             Lit("http://news.example.com/logo.png").c_str(), "144", "0"),
         Expect::Changes, 1},
        {Sql("UPDATE channel set [image]=true where feed=%s", f), Expect::Changes, 1},
        {Sql("select * from [image] where feed = '%s'", Quoted(kFeed).c_str()),
         Expect::Rows,
         1,
         {{1, "http://news.example.com/"},
          {2, "Tom's logo"},
          {3, ""},
          {4, "http://news.example.com/logo.png"},
          {5, "144"},
          {6, "0"}}},
        {Sql("INSERT INTO icon (feed, link, localfile ) VALUES(%s, %s, %s)", f,
             Lit("http://news.example.com/favicon.ico").c_str(),
             Lit("0123456789abcdef0123456789abcdef.ico").c_str()),
         Expect::Changes, 1},
        {Sql("UPDATE channel set icon=true where feed=%s", f), Expect::Changes, 1},
        {Sql("select * from icon where feed = '%s'", Quoted(kFeed).c_str()),
         Expect::Rows,
         1,
         {{1, "http://news.example.com/favicon.ico"}, {2, "0123456789abcdef0123456789abcdef.ico"}}},
        {Sql("select * from channel where feed = '%s'", Quoted(kFeed).c_str()),
         Expect::Rows,
         1,
         {{10, "-1"}, {11, "-1"}}},
        {Sql("delete * from icon where feed = %s", f), Expect::Changes, 1},
        {Sql("delete * from [image] where feed = %s", f), Expect::Changes, 1},
    });
}

// Builds each search through BuildSearchSql and checks only the row count it returns on the set-up
// rows.
TEST_F(StatementShapesTest, SearchStatementsRunOnTheTemplate)
{
    // Gives the first enclosure the local file "ep1.mp3", which the download-scope case searches
    // for.
    Run({{Sql("update enclosure set localfile=%s, length = %d  where feed = %s", Lit("ep1.mp3").c_str(),
              12000, Lit(kLink1).c_str()),
          Expect::Changes, 1}});
    // `from` is a day from Day, or empty; the counts rest on every item having today's createdate.
    struct Case
    {
        int scope;
        const char* keywords;
        std::string from;
        long long rows;
    };
    const Case cases[] = {
        {CItemQuery::kScopeAnyField, "news or third", "", 2},
        {CItemQuery::kScopeAnyField, "world", Day(1), 3},
        {CItemQuery::kScopeTitleAndDescription, "body", Day(0), 3},
        {CItemQuery::kScopeTitle, "it's", "", 1},
        {CItemQuery::kScopeAuthor, "ann", Day(-1), 0},
        {CItemQuery::kScopeDownload, "ep1", Day(1), 1},
    };
    for (const Case& c : cases)
    {
        CItemQuery query(c.scope);
        query.keywords = c.keywords;
        query.fromDate = c.from.c_str();
        query.toDate = Day(0).c_str();
        CUtf8String sql;
        // Stops the test at the first query that BuildSearchSql refuses to build, before Run sees
        // an empty statement.
        ASSERT_TRUE(BuildSearchSql(query, sql));
        Run({{sql.GetString(), Expect::Rows, c.rows}});
    }
}

} // namespace
