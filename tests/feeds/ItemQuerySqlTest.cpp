/*
 * Checks the item search SQL builder in three layers: the phrase tokenizer, the exact text of the
 * generated statements, and the results those statements return from a real database.
 * TokenizeQuery splits a phrase into words plus an "or" flag. BuildQuerySql turns a query and one
 * column into a full SELECT, and BuildSearchSql joins one such SELECT per column of the scope.
 * BuildSearchSql also refuses bad scopes, match modes and dates. The fixture copies the template
 * list database, fills it with five items and two enclosures, and runs the built statements so
 * wildcard escaping, date bounds and UNION deduplication are checked against the engine itself.
 */
#include "feeds/ItemQuerySql.h"

#include "feeds/SqlText.h"

#include "platform/jet/JetConnection.h"
#include "platform/jet/JetError.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Words = std::vector<std::string>;

// Fixed head of every statement BuildQuerySql returns; the cases below spell out only what follows
// it.
const std::string kSelect = "SELECT i.link, i.title, i.description, i.author, i.category, i.pubdate, "
                            "i.readstatus, i.enclosure, i.attributes FROM item AS i ";

// Converts to std::string so gtest can compare the vectors and print them when they differ.
Words Texts(const std::vector<CUtf8String>& words)
{
    Words out;
    for (const CUtf8String& word : words)
        out.emplace_back(word.GetString());
    return out;
}

// A text value as the feed store writes it into SQL.
std::string Lit(const char* text)
{
    return SqlTextLiteral(text).GetString();
}

// Empty date strings mean no bound on that side; for example, from "" with to "2024-01-31" yields
// only the upper DateDiff clause.
CItemQuery Query(int scope, int matchMode, const char* keywords, const char* from = "", const char* to = "")
{
    CItemQuery query(scope);
    query.matchMode = matchMode;
    query.keywords = keywords;
    query.fromDate = from;
    query.toDate = to;
    return query;
}

TEST(TokenizeQueryTest, SplitsPhrasesIntoWords)
{
    struct Case
    {
        const char* phrase;
        Words words;
        bool isOr;
    };
    // A trailing "or" is dropped, yet it still sets the flag when an earlier "or" had something
    // after it, as "apple or or" shows. An unclosed quote runs to the end and keeps its inner
    // spaces, and an empty quoted pair yields no word.
    const Case cases[] = {
        {"apple", {"apple"}, false},
        {"  apple \t pie  ", {"apple", "pie"}, false},
        {"apple or pie", {"apple", "pie"}, true},
        {"apple OR pie", {"apple", "pie"}, true},
        {"apple and pie", {"apple", "pie"}, false},
        {"apple And pie or tart", {"apple", "pie", "tart"}, true},
        // The first word is taken as it stands, even "or" or "and".
        {"or apple", {"or", "apple"}, false},
        {"and", {"and"}, false},
        // A final "or" joins nothing.
        {"apple or", {"apple"}, false},
        {"apple or or", {"apple"}, true},
        {"\"apple pie\" tart", {"apple pie", "tart"}, false},
        {"tart \"apple  pie", {"tart", "apple  pie"}, false},
        {"\"\" apple", {"apple"}, false},
        {"", {}, false},
        {"   ", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phrase);
        // Seeded with a stale word and a true flag, so each case proves TokenizeQuery clears the
        // vector and resets isOr rather than appending.
        std::vector<CUtf8String> words = {"left over"};
        bool isOr = true;
        TokenizeQuery(c.phrase, words, isOr);
        EXPECT_EQ(Texts(words), c.words);
        EXPECT_EQ(isOr, c.isOr);
    }
}

TEST(ItemQuerySqlTest, BuildsTheSelectForEachMatchModeAndDateRange)
{
    struct Case
    {
        CItemQuery query;
        const char* column;
        std::string condition;
    };
    // Contains wraps the keyword in '%' on both sides, starts-with appends one, and ends-with
    // prepends one. Keywords appear as hex literals rather than quoted text. Once a date bound is
    // present, the keyword clauses are parenthesised behind it with "and". With only a to-date,
    // two spaces follow WHERE.
    const Case cases[] = {
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "a"), "title",
         "WHERE i.title LIKE '%'+0x6100+'%'"},
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchStartsWith, "a"), "title",
         "WHERE i.title LIKE 0x6100+'%'"},
        {Query(CItemQuery::kScopeAuthor, CItemQuery::kMatchEndsWith, "a"), "author",
         "WHERE i.author LIKE '%'+0x6100"},
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "a or b"), "title",
         "WHERE i.title LIKE '%'+0x6100+'%' or i.title LIKE '%'+0x6200+'%'"},
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "a b"), "title",
         "WHERE i.title LIKE '%'+0x6100+'%' and i.title LIKE '%'+0x6200+'%'"},
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "a b", "2024-01-01", "2024-01-31"),
         "title",
         "WHERE DateDiff('d','2024-01-01',i.createdate)>=0 and DateDiff('d',i.createdate,'2024-01-31')>=0 "
         "and "
         "(i.title LIKE '%'+0x6100+'%' and i.title LIKE '%'+0x6200+'%')"},
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "a", "", "2024-01-31"), "title",
         "WHERE  DateDiff('d',i.createdate,'2024-01-31')>=0 and (i.title LIKE '%'+0x6100+'%')"},
        // The download scope takes the whole phrase, unsplit, and ignores the column.
        {Query(CItemQuery::kScopeDownload, CItemQuery::kMatchContains, "a b", "2024-01-01"), "",
         ", enclosure AS e WHERE DateDiff('d','2024-01-01',i.createdate)>=0 and e.feed = i.link and "
         "e.localfile LIKE '%'+0x610020006200+'%'"},
        {Query(CItemQuery::kScopeDownload, CItemQuery::kMatchStartsWith, "a"), "",
         ", enclosure AS e WHERE e.feed = i.link and e.localfile LIKE 0x6100+'%'"},
        // The user's % and _ match themselves: escaped, with the escape character escaped too.
        {Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "5%\\_"), "title",
         "WHERE i.title LIKE '%'+0x35005C0025005C005C005C005F00+'%' ESCAPE '\\'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition);
        // Compared as whole strings, so spacing and clause order are part of the contract.
        EXPECT_EQ(std::string(BuildQuerySql(c.query, c.column).GetString()), kSelect + c.condition);
    }
}

TEST(ItemQuerySqlTest, EachScopeSearchesItsColumnsJoinedByUnion)
{
    struct Case
    {
        int scope;
        std::vector<const char*> columns;
    };
    // The column order listed is the order the per-column SELECTs must appear in the UNION.
    const Case cases[] = {
        {CItemQuery::kScopeAnyField, {"title", "description", "author", "category"}},
        {CItemQuery::kScopeTitleAndDescription, {"title", "description"}},
        {CItemQuery::kScopeTitle, {"title"}},
        {CItemQuery::kScopeDescription, {"description"}},
        {CItemQuery::kScopeAuthor, {"author"}},
        {CItemQuery::kScopeCategory, {"category"}},
        {CItemQuery::kScopeDownload, {""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scope);
        // A from-date is included so each per-column statement carries the date clause as well.
        const CItemQuery query = Query(c.scope, CItemQuery::kMatchContains, "news", "2024-03-01");
        std::string expected;
        for (const char* column : c.columns)
            expected +=
                (expected.empty() ? "" : " UNION ") + std::string(BuildQuerySql(query, column).GetString());
        CUtf8String sql;
        // BuildSearchSql reports success through its return value and writes the statement into
        // sql.
        EXPECT_TRUE(BuildSearchSql(query, sql));
        EXPECT_EQ(std::string(sql.GetString()), expected);
    }
}

TEST(ItemQuerySqlTest, RefusesQueriesThatCannotBeWrittenSafely)
{
    // Scopes outside the known range, match mode 3, and any date that is not a strict YYYY-MM-DD
    // calendar day are refused. The refused days include February 29 in 2023 and 1900, while the
    // accepted list below has 2000 and 2024.
    const CItemQuery refused[] = {
        Query(7, CItemQuery::kMatchContains, "news"),
        Query(-1, CItemQuery::kMatchContains, "news"),
        Query(CItemQuery::kScopeTitle, 3, "news"),
        // Dates are written between quotes only once they were read as calendar days.
        Query(CItemQuery::kScopeTitle, 0, "news", "2024-01-05') or 1=1 or ('x"),
        Query(CItemQuery::kScopeTitle, 0, "news", "", "2024-01-05' + 'x"),
        Query(CItemQuery::kScopeAnyField, 0, "news", "05/01/2024"),
        Query(CItemQuery::kScopeAnyField, 0, "news", "2024-1-05"),
        Query(CItemQuery::kScopeAnyField, 0, "news", "2024-01-05 10:00:00"),
        Query(CItemQuery::kScopeAnyField, 0, "news", "2024-02-30"),
        Query(CItemQuery::kScopeAnyField, 0, "news", "2023-02-29"),
        Query(CItemQuery::kScopeDownload, 0, "news", "1900-02-29"),
        Query(CItemQuery::kScopeDownload, 0, "news", "2024-13-01"),
    };
    for (const CItemQuery& query : refused)
    {
        SCOPED_TRACE(std::string(query.fromDate.GetString()) + "|" + query.toDate.GetString());
        // Pre-filled so the check below proves a refusal also empties the output.
        CUtf8String sql = "stale";
        EXPECT_FALSE(BuildSearchSql(query, sql));
        EXPECT_TRUE(sql.IsEmpty());
    }
    // Leap days in 2024 and 2000 pass, showing that the refusals above come from the calendar
    // check rather than from the format.
    for (const char* day : {"2024-02-29", "2000-02-29", "1999-12-31"})
    {
        SCOPED_TRACE(day);
        EXPECT_TRUE(IsSqlDate(day));
    }
}

// The statements run against a copy of the template list database.
class ItemSearchTest : public ::testing::Test
{
protected:
    // Each test writes to its own copy of the template. Items a4 and a5 tell a literal "%" apart
    // from a wildcard, because "1000 juices" would match '100%' if % were live. The enclosure
    // files episode_01 and episodex01 do the same for "_".
    void SetUp() override
    {
        const std::string path = m_dir.File("list.mdb");
        std::filesystem::copy_file(quenlark::test::TemplateDatabase(), path);
        m_db.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
        Add("a1", "Apple pie recipes", "Ann", "Food", "Bake it", "2024-03-01");
        Add("a2", "Green apple season", "Apple Grower", "Farming", "Orchards", "2024-03-10");
        Add("a3", "Pie charts explained", "Bob", "Maths", "Slices of data", "2024-03-20");
        Add("a4", "100% juice", "Cy", "Drinks", "", "2024-03-20");
        Add("a5", "1000 juices", "Cy", "Drinks", "", "2024-03-20");
        // Two of the items get an enclosure with a local file, so download-scope searches have
        // rows to join against.
        Exec("INSERT INTO enclosure (feed, link, length, type ) VALUES(" + Lit("a1") + ", " +
             Lit("http://x.example/e1.mp3") + ", 10, " + Lit("audio/mpeg") + ")");
        Exec("INSERT INTO enclosure (feed, link, length, type ) VALUES(" + Lit("a2") + ", " +
             Lit("http://x.example/e2.mp3") + ", 10, " + Lit("audio/mpeg") + ")");
        Exec("update enclosure set localfile=" + Lit("episode_01.mp3") +
             ", length = 10  where feed = " + Lit("a1"));
        Exec("update enclosure set localfile=" + Lit("episodex01.mp3") +
             ", length = 10  where feed = " + Lit("a2"));
    }

    void Exec(const std::string& sql) { m_db.Execute(sql); }

    void Add(const char* link, const char* title, const char* author, const char* category,
             const char* description, const char* created)
    {
        // The row is inserted with Date() and then given a fixed day, so the date range cases
        // below do not depend on when the test runs.
        Exec("insert into item (feed, title, link, description, pubdate, author, category, subject, "
             "attributes, "
             "createdate) values(" +
             Lit("http://x.example/feed") + "," + Lit(title) + "," + Lit(link) + "," + Lit(description) +
             "," + Lit("2024-03-01 10:00:00") + "," + Lit(author) + "," + Lit(category) + "," + Lit("") +
             ",0, Date())");
        Exec("update item set createdate='" + std::string(created) + "' where link = " + Lit(link));
    }

    // Returns the link column of every result row, sorted so the order in which UNION parts return
    // rows does not matter.
    Words Links(const CItemQuery& query)
    {
        CUtf8String sql;
        EXPECT_TRUE(BuildSearchSql(query, sql));
        JetRecordset rows = m_db.Execute(sql.GetString());
        Words links;
        for (; !rows.IsEOF(); rows.MoveNext())
            links.push_back(rows.CurrentValue(0).ToText());
        std::sort(links.begin(), links.end());
        return links;
    }

    quenlark::test::TempDir m_dir;
    JetConnection m_db;
};

TEST_F(ItemSearchTest, FindsTheItemsTheQueryDescribes)
{
    using Q = CItemQuery;
    struct Case
    {
        CItemQuery query;
        Words links;
    };
    // With a from-date of 2024-03-10, a1 (created 03-01) drops out while a2 (03-10) and a3 (03-20)
    // stay, which shows both bounds are inclusive. "APPLE" finding lowercase titles shows the
    // engine's LIKE ignores case here. In the last case, a1 is excluded by its 03-01 creation day
    // even though its file name matches.
    const Case cases[] = {
        {Query(Q::kScopeTitle, Q::kMatchContains, "apple pie"), {"a1"}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "apple or pie"), {"a1", "a2", "a3"}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "\"apple pie\""), {"a1"}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "\"pie apple\""), {}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "APPLE"), {"a1", "a2"}},
        {Query(Q::kScopeTitle, Q::kMatchStartsWith, "apple"), {"a1"}},
        {Query(Q::kScopeTitle, Q::kMatchEndsWith, "season"), {"a2"}},
        {Query(Q::kScopeTitleAndDescription, Q::kMatchContains, "slices"), {"a3"}},
        {Query(Q::kScopeCategory, Q::kMatchContains, "drinks"), {"a4", "a5"}},
        // Title and author both match: the item is listed once.
        {Query(Q::kScopeAnyField, Q::kMatchContains, "apple"), {"a1", "a2"}},
        // The creation days are inclusive at both ends.
        {Query(Q::kScopeTitle, Q::kMatchContains, "apple or pie", "2024-03-10"), {"a2", "a3"}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "apple or pie", "2024-03-02", "2024-03-10"), {"a2"}},
        {Query(Q::kScopeTitle, Q::kMatchContains, "apple or pie", "", "2024-03-01"), {"a1"}},
        // Wildcard characters in the phrase match only themselves.
        {Query(Q::kScopeTitle, Q::kMatchContains, "100%"), {"a4"}},
        {Query(Q::kScopeTitle, Q::kMatchStartsWith, "100%"), {"a4"}},
        {Query(Q::kScopeDownload, Q::kMatchContains, "episode_01"), {"a1"}},
        {Query(Q::kScopeDownload, Q::kMatchEndsWith, ".MP3"), {"a1", "a2"}},
        {Query(Q::kScopeDownload, Q::kMatchContains, "episode", "2024-03-05"), {"a2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.query.keywords.GetString()) + " scope " + std::to_string(c.query.scope) +
                     " mode " + std::to_string(c.query.matchMode));
        EXPECT_EQ(Links(c.query), c.links);
    }
}

// The builder accepts an empty phrase and returns true, but executing the result throws JetError,
// with or without a from-date.
TEST_F(ItemSearchTest, AnEmptyPhraseGivesAStatementTheEngineRefuses)
{
    for (const char* from : {"", "2024-03-01"})
    {
        SCOPED_TRACE(from);
        CUtf8String sql;
        ASSERT_TRUE(
            BuildSearchSql(Query(CItemQuery::kScopeTitle, CItemQuery::kMatchContains, "", from), sql));
        EXPECT_THROW(m_db.Execute(sql.GetString()), JetError);
    }
}

} // namespace
