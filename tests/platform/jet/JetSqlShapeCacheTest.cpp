/*
 * Checks that the translator's shape cache never changes a translation. A statement translated
 * after another of its shape must match its cold translation in every field. A cached shape must
 * still refuse malformed literals. Statements whose literals stay in the text must not enter the
 * cache at all. Threads translating one shape at once, while the cache is cleared under them, must
 * each get their own parameter values.
 */
#include "platform/jet/JetError.h"
#include "platform/jet/JetSqlTranslator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Compares all four fields, so a warm translation that reuses the right text but carries another
// statement's parameters or flags still fails.
void ExpectSameTranslation(const JetTranslation& actual, const JetTranslation& expected)
{
    EXPECT_EQ(actual.sql, expected.sql);
    EXPECT_EQ(actual.parameters, expected.parameters);
    EXPECT_EQ(actual.bindsLiterals, expected.bindsLiterals);
    EXPECT_EQ(actual.modifiesRows, expected.modifiesRows);
}

// Returns true only when Translate throws a JetError whose code is kJetErrCommand. A JetError with
// any other code returns false, and an exception of any other type escapes into the test and fails
// it.
bool Refused(const std::string& sql)
{
    try
    {
        JetSqlTranslator::Translate(sql);
        return false;
    }
    catch (const JetError& error)
    {
        return error.Error() == kJetErrCommand;
    }
}

// A statement translated after another of its shape must come out exactly as it does on its own,
// including where only the kind of a literal differs (text joins with ||, numbers add).
TEST(JetSqlShapeCacheTest, AWarmShapeTranslatesAsAColdOne)
{
    struct Case
    {
        const char* seen;
        const char* next;
    };
    // Each pair shares one shape but differs in literal kind, string quoting, doubled quotes,
    // empty strings, number size or form, or trailing semicolons. The second of each pair is tried
    // against the shape the first left behind.
    const Case cases[] = {
        {"insert into item (feed, title, attributes, createdate) values(0x6100, 0x62006300, 0, Date())",
         "insert into item (feed, title, attributes, createdate) values(0x3DD800DE00D8, 0x2700220001003B00, "
         "12, "
         "Date())"},
        {"UPDATE item SET item.title = 'a''b', readstatus = true WHERE link = \"x\" AND id > 3",
         "UPDATE item SET item.title = '', readstatus = true WHERE link = \"y\"\"z\" AND id > 99999999999"},
        {"SELECT title + 'x' FROM item WHERE id = 1", "SELECT title + 2 FROM item WHERE id = 1"},
        {"SELECT title + 2 FROM item WHERE id = 1", "SELECT title + 2.5 FROM item WHERE id = 1e3"},
        {"select top 5 link from item where feed = 0x4100", "select top 7 link from item where feed = 'b'"},
        {"DELETE * FROM item WHERE feed = 0x4100 AND DateDiff('d', createdate, Now()) > 30",
         "DELETE * FROM item WHERE feed = 0x4200 AND DateDiff('m', createdate, Now()) > 1"},
        {"SELECT id FROM item WHERE link = 'a';", "SELECT id FROM item WHERE link = 'b' ; ;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.next);
        // The cold result is taken on an empty cache. The cache is then emptied again, so that
        // only `seen` has primed it when `next` is translated.
        JetSqlTranslator::ClearShapeCache();
        const JetTranslation cold = JetSqlTranslator::Translate(c.next);
        JetSqlTranslator::ClearShapeCache();
        JetSqlTranslator::Translate(c.seen);
        // The first warm translation may be the one that fills the cache from `seen`; the repeat
        // after it runs on a cache that already holds this shape.
        ExpectSameTranslation(JetSqlTranslator::Translate(c.next), cold);
        // And again, now surely from the cache.
        ExpectSameTranslation(JetSqlTranslator::Translate(c.next), cold);
    }
}

TEST(JetSqlShapeCacheTest, ACachedShapeStillRefusesBadLiterals)
{
    // Primes the cache with the shape every statement below shares, so each refusal must come from
    // checking the literal itself.
    JetSqlTranslator::Translate("SELECT TOP 5 link FROM item WHERE title = 0x4100 AND id = 1");
    EXPECT_TRUE(Refused("SELECT TOP 1.5 link FROM item WHERE title = 0x4100 AND id = 1"));
    // Hex literals of two and five digits are refused next to the accepted four-digit one.
    EXPECT_TRUE(Refused("SELECT TOP 5 link FROM item WHERE title = 0x41 AND id = 1"));
    EXPECT_TRUE(Refused("SELECT TOP 5 link FROM item WHERE title = 0x41004 AND id = 1"));
    EXPECT_TRUE(Refused("SELECT TOP 5 link FROM item WHERE title = 0x4100 AND id = 1x"));
    EXPECT_TRUE(Refused("SELECT TOP 5 link FROM item WHERE title = 'open AND id = 1"));
    EXPECT_TRUE(Refused("SELECT TOP 5 link FROM item WHERE title = 0x4100 AND id = 1; SELECT 1"));
    // Bytes that stand for literals in a shape are no literal when written bare.
    EXPECT_TRUE(Refused(std::string("SELECT TOP \x02 link FROM item WHERE title = \x01 AND id = \x02")));
}

// ORDER BY positions and DDL values stay in the text, so those statements are not shapes.
TEST(JetSqlShapeCacheTest, InlineLiteralsKeepTheirOwnText)
{
    // Starts empty, so the counts checked at the end cover only what these statements add.
    JetSqlTranslator::ClearShapeCache();
    // If ORDER BY positions were bound as parameters, both statements would give one text and this
    // would fail.
    EXPECT_NE(JetSqlTranslator::Translate("SELECT a, b FROM t WHERE c = 'x' ORDER BY 1").sql,
              JetSqlTranslator::Translate("SELECT a, b FROM t WHERE c = 'y' ORDER BY 2").sql);
    JetSqlTranslator::Translate("CREATE TABLE t (a TEXT(10) DEFAULT 'p')");
    // The second CREATE TABLE follows one of the same form, yet its own length and default must
    // appear in its text.
    EXPECT_NE(JetSqlTranslator::Translate("CREATE TABLE t (a TEXT(20) DEFAULT 'q')")
                  .sql.find("TEXT(20) DEFAULT 'q'"),
              std::string::npos);
    // Neither the ORDER BY statements nor the CREATE TABLE statements added a shape; the plain
    // SELECT after them adds exactly one.
    EXPECT_EQ(JetSqlTranslator::CachedShapeCount(), 0u);
    JetSqlTranslator::Translate("SELECT a FROM t WHERE c = 'x'");
    EXPECT_EQ(JetSqlTranslator::CachedShapeCount(), 1u);
}

TEST(JetSqlShapeCacheTest, ThreadsSharingAShapeGetTheirOwnValues)
{
    JetSqlTranslator::ClearShapeCache();
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    // Each thread counts its mismatches in its own slot, so no slot is written by two threads.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round)
            {
                // The text and the round number are unique to each thread and round, so a value
                // leaking from another thread's translation of the same shape shows up as a
                // mismatch.
                const std::string text = "t" + std::to_string(t) + "r" + std::to_string(round);
                const JetTranslation translation =
                    JetSqlTranslator::Translate("INSERT INTO item (title, attributes) VALUES('" + text +
                                                "', " + std::to_string(round) + ")");
                if (translation.parameters.size() != 2 || translation.parameters[0] != JetValue::Text(text) ||
                    translation.parameters[1] != JetValue::Integer(round))
                    ++wrong[static_cast<std::size_t>(t)];
                // Thread 0 empties the cache every 50 rounds, 6 times in all, while the other
                // threads keep translating, so lookups and inserts race with clearing.
                if ((round % 50) == 0 && t == 0)
                    JetSqlTranslator::ClearShapeCache();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

} // namespace
