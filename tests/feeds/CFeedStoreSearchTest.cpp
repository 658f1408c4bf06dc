/*
 * Tests CFeedStore's keyword search over the fixture's list files. SetUp stores kRows in
 * default.mdb, then hides one row, marks "pear" read and gives it a downloaded enclosure file, so
 * that searches can show hidden rows are skipped and item state comes back with the results. Found
 * runs both SearchIntoList and Search on each query and checks that the filled list and the
 * returned count agree. The cases cover field scopes, match modes, several words, "or", quoted
 * phrases, literal '%' and '_', date limits, refused queries, and collecting enclosure file names
 * across several lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dbengine/uActiveXDataObjectExt.h"
#include "feeds/CDbConnectString.h"
#include "feeds/CFeedStore.h"
#include "feeds/CItemQuery.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/CConfig.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/LocalTime.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using quenlark::test::DaysAgo;
using quenlark::test::ListDatabaseTest;

namespace
{

// One stored item; the link's last path segment names the row in expected results.
struct Row
{
    const char* link;
    const char* title;
    const char* description;
    const char* author;
    const char* category;
};

// The list searched below; links name the rows in the expectations.
const Row kRows[] = {
    {"http://127.0.0.1:1/apple", "Apple harvest", "Orchards report a good year", "Ann", "Farming"},
    {"http://127.0.0.1:1/pear", "Pear prices", "Markets and apple growers", "Bob", "Markets"},
    {"http://127.0.0.1:1/both", "Apple and pear pie", "A recipe", "Apple Annie", "Food"},
    {"http://127.0.0.1:1/phrase", "Green tea", "A cup of green tea a day", "Cy", "Health"},
    {"http://127.0.0.1:1/words", "Tea that is green", "Words apart", "Cy", "Health"},
    {"http://127.0.0.1:1/hidden", "Apple secrets", "Never listed", "Ann", "Farming"},
    {"http://127.0.0.1:1/percent", "100% juice", "Orange_juice facts", "Dee", "Food"},
    {"http://127.0.0.1:1/nopercent", "100 juices", "Orange juice facts", "Dee", "Food"},
};

// Builds a query for one scope; the match mode defaults to contains.
CItemQuery Query(const char* keywords, int scope, int matchMode = CItemQuery::kMatchContains)
{
    CItemQuery query(scope);
    query.keywords = keywords;
    query.matchMode = matchMode;
    return query;
}

class CFeedStoreSearchTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        // Two list files are created, so searches and enclosure collection can span lists; only
        // default.mdb is filled here.
        SetUpLists({"default.mdb", "second.mdb"});

        CFeedStore store;
        store.GetChannel().link = "http://127.0.0.1:1/feed";
        for (const Row& row : kRows)
        {
            CFeedItem item;
            item.link = row.link;
            item.title = row.title;
            item.description = row.description;
            item.author = row.author;
            item.category = row.category;
            store.AddItem(item);
        }
        // Index 1 is "pear", because AddItem keeps the order of kRows.
        store.GetItems()[1].enclosureUrl = "http://127.0.0.1:1/pear.mp3";
        ASSERT_TRUE(store.StoreChannel("default.mdb", false, true, false, false));
        // "hidden" matches "apple" in its title, so any search for it shows whether hidden rows
        // are excluded.
        ASSERT_TRUE(store.SetItemAttributes("http://127.0.0.1:1/hidden", CFeedStore::kItemHidden));
        ASSERT_TRUE(store.MarkItemRead("http://127.0.0.1:1/pear"));
        // The file name begins with "pear_", which the download-scope cases search for.
        ASSERT_TRUE(store.SetEnclosureFile("http://127.0.0.1:1/pear", "pear_prices.mp3", 10));
    }
    // Links of the search results, sorted.
    std::vector<std::string> Found(const CItemQuery& query)
    {
        CFeedStore store;
        // A true second argument starts a fresh list; the test further on shows that false appends
        // to results already held.
        const bool any = store.SearchIntoList(query, true);
        std::vector<std::string> links;
        for (const CFeedItem& item : store.GetItems())
        {
            links.emplace_back(item.link.GetString() + std::string("http://127.0.0.1:1/").size());
        }
        std::sort(links.begin(), links.end());
        // The boolean result means "found at least one".
        EXPECT_EQ(any, !links.empty());
        // Search returns only a count, which must equal the length of the list built above.
        EXPECT_EQ(static_cast<int>(links.size()), store.Search(query)) << "count and list agree";
        return links;
    }
};

using Links = std::vector<std::string>;

TEST_F(CFeedStoreSearchTest, PhrasesFindTheirItemsAndNeverAHiddenOne)
{
    struct Case
    {
        const char* keywords;
        int scope;
        int matchMode;
        Links links;
    };
    // Words are matched without regard to case, and "hidden" never appears although it matches
    // "apple" and "secrets".
    const Case cases[] = {
        {"apple", CItemQuery::kScopeAnyField, CItemQuery::kMatchContains, {"apple", "both", "pear"}},
        {"apple", CItemQuery::kScopeTitle, CItemQuery::kMatchContains, {"apple", "both"}},
        {"apple", CItemQuery::kScopeDescription, CItemQuery::kMatchContains, {"pear"}},
        {"apple", CItemQuery::kScopeAuthor, CItemQuery::kMatchContains, {"both"}},
        {"apple", CItemQuery::kScopeTitle, CItemQuery::kMatchStartsWith, {"apple", "both"}},
        {"pie", CItemQuery::kScopeTitle, CItemQuery::kMatchEndsWith, {"both"}},
        {"apple pear", CItemQuery::kScopeTitle, CItemQuery::kMatchContains, {"both"}},
        {"apple or pear", CItemQuery::kScopeTitle, CItemQuery::kMatchContains, {"apple", "both", "pear"}},
        {"green tea", CItemQuery::kScopeTitle, CItemQuery::kMatchContains, {"phrase", "words"}},
        {"\"green tea\"", CItemQuery::kScopeTitleAndDescription, CItemQuery::kMatchContains, {"phrase"}},
        {"food", CItemQuery::kScopeCategory, CItemQuery::kMatchContains, {"both", "nopercent", "percent"}},
        {"100%", CItemQuery::kScopeTitle, CItemQuery::kMatchContains, {"percent"}},
        {"orange_juice", CItemQuery::kScopeDescription, CItemQuery::kMatchContains, {"percent"}},
        {"secrets", CItemQuery::kScopeAnyField, CItemQuery::kMatchContains, {}},
        {"pear_", CItemQuery::kScopeDownload, CItemQuery::kMatchStartsWith, {"pear"}},
        {"pear", CItemQuery::kScopeDownload, CItemQuery::kMatchEndsWith, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.keywords) + " scope " + std::to_string(c.scope));
        EXPECT_EQ(c.links, Found(Query(c.keywords, c.scope, c.matchMode)));
    }
    // None of the searches may have shown a message.
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(CFeedStoreSearchTest, AResultCarriesItsStateEnclosureAndList)
{
    CFeedStore store;
    // The second call with false appends "apple" after "pear" instead of replacing it.
    ASSERT_TRUE(store.SearchIntoList(Query("prices", CItemQuery::kScopeTitle), true));
    ASSERT_TRUE(store.SearchIntoList(Query("harvest", CItemQuery::kScopeAnyField), false));
    ASSERT_EQ(2u, store.GetItems().size());
    const CFeedItem& pear = store.GetItems()[0];
    EXPECT_STREQ("Pear prices", pear.title.GetString());
    EXPECT_STREQ("Markets and apple growers", pear.description.GetString());
    EXPECT_STREQ("Bob", pear.author.GetString());
    EXPECT_STREQ("Markets", pear.category.GetString());
    // Read state, enclosure URL, downloaded file name and the list the result came from all come
    // back with a search result.
    EXPECT_TRUE(pear.read);
    EXPECT_STREQ("http://127.0.0.1:1/pear.mp3", pear.enclosureUrl.GetString());
    EXPECT_STREQ("pear_prices.mp3", pear.enclosureFile.GetString());
    EXPECT_STREQ("default.mdb", pear.listFile.GetString());
    EXPECT_FALSE(store.GetItems()[1].read);
    // "apple" was never marked and comes back unread with status "0".
    EXPECT_STREQ("0", store.GetItems()[1].status.GetString());
}

TEST_F(CFeedStoreSearchTest, CreationDatesLimitTheResults)
{
    ASSERT_TRUE(fs::exists(m_subscription + "/default.mdb"));
    {
        // Backdates "apple" by ten days through a direct connection, leaving the other rows at
        // their SetUp creation time.
        uActiveXDataObjectExt list;
        ASSERT_TRUE(list.setConnection(CDbConnectString("default.mdb").GetString(), "default.mdb", "", ""));
        ASSERT_TRUE(list.execute(
            ("UPDATE item SET createdate='" + DaysAgo(10) + "' WHERE link='http://127.0.0.1:1/apple'")
                .c_str()));
    }
    CItemQuery query = Query("apple", CItemQuery::kScopeTitle);
    // A lower bound of two days ago drops the backdated "apple" and keeps "both".
    query.fromDate = DaysAgo(2).c_str();
    EXPECT_EQ(Links{"both"}, Found(query));
    // A window from 11 to 9 days ago holds only "apple".
    query.fromDate = DaysAgo(11).c_str();
    query.toDate = DaysAgo(9).c_str();
    EXPECT_EQ(Links{"apple"}, Found(query));
}

TEST_F(CFeedStoreSearchTest, AQueryTheEngineRefusesIsReported)
{
    struct Case
    {
        const char* what;
        CItemQuery query;
    };
    // A date limit with no keywords is refused, not run as "everything since".
    CItemQuery onlyADate = Query("", CItemQuery::kScopeTitle);
    onlyADate.fromDate = DaysAgo(1).c_str();
    CItemQuery injected = Query("apple", CItemQuery::kScopeTitle);
    // Date text that is not a date must be refused as a failing statement instead of changing the
    // query.
    injected.fromDate = "2020-01-01') or 1=1 or ('";
    const Case cases[] = {{"a date and no words", onlyADate}, {"a date that is no date", injected}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the expectation below shows exactly one message per refused
        // query.
        m_messages.Clear();
        CFeedStore store;
        // Search reports refusal with -1, which keeps it apart from a count of zero.
        EXPECT_EQ(-1, store.Search(c.query));
        EXPECT_EQ(CFeedStore::kStatusStatementFailed, store.GetStatus());
        EXPECT_FALSE(store.GetErrorText().IsEmpty());
        EXPECT_FALSE(store.SearchIntoList(c.query, true));
        EXPECT_EQ(1u, m_messages.Texts().size());
    }
}

TEST_F(CFeedStoreSearchTest, EnclosureFilesOfSeveralListsAreCollected)
{
    CFeedStore second;
    second.GetChannel().link = "http://127.0.0.1:1/other";
    for (const char* name : {"a", "b", "c"})
    {
        CFeedItem item;
        item.title = name;
        item.link = (std::string("http://127.0.0.1:1/other/") + name).c_str();
        item.enclosureUrl = (std::string("http://127.0.0.1:1/other/") + name + ".mp3").c_str();
        second.AddItem(item);
    }
    // Three items with enclosures in the second list, of which a and c get files below and b stays
    // without one.
    ASSERT_TRUE(second.StoreChannel("second.mdb", false, true, false, false));
    // "pear_prices.mp3" again first (follows the same name of the list before), then one not
    // downloaded yet, then another.
    ASSERT_TRUE(second.SetEnclosureFile("http://127.0.0.1:1/other/a", "pear_prices.mp3", 1));
    ASSERT_TRUE(second.SetEnclosureFile("http://127.0.0.1:1/other/c", "c.mp3", 1));

    CFeedStore store;
    // The "stale" entry must be gone afterwards, so the list is cleared before collecting.
    std::list<CUtf8String> names{"stale"};
    // A missing list among others does not make the call fail; it adds nothing.
    ASSERT_TRUE(store.CollectListEnclosureFiles({"default.mdb", "second.mdb", "missing.mdb"}, names));
    std::vector<std::string> texts;
    for (const CUtf8String& name : names)
    {
        texts.emplace_back(name.GetString());
    }
    // Files are collected in list order, a name already collected is not added again, and
    // enclosures without a file are skipped.
    EXPECT_EQ((std::vector<std::string>{"pear_prices.mp3", "c.mp3"}), texts);

    names.clear();
    // For a single list that is missing the call fails and adds nothing.
    EXPECT_FALSE(store.CollectEnclosureFiles("missing.mdb", names));
    EXPECT_TRUE(names.empty());
}

} // namespace
