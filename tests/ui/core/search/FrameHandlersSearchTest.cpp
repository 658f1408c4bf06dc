// The frame's Find handler: the query dialog's search over one of two lists, on the in-memory tree
// with real list databases and the feeds on a loopback server.

#include "ui/core/app/FrameHandlers.h"
#include "ui/core/frame/CMainFrameCore.h"

#include "settings/StringTable.h"
#include "tests/support/FeedFixtures.h"
#include "tests/support/FrameTest.h"
#include "tests/support/TreeViewContract.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/search/ISearchDialogPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

using namespace quenlark::test;

namespace
{

// Two lists sit under one channel: News on default.mdb and Radio on user1.mdb. The query reports
// the url value as its list.
const char* const kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<Quenlark>
  <channel name="Main" type="newsfeed" status="expand">
    <newsfeed name="News" url="default.mdb" status="expand"/>
    <newsfeed name="Radio" url="user1.mdb" status="expand"/>
  </channel>
</Quenlark>
)";

// Stands in for the search dialog. It records the offered labels and returns false when chosen is
// negative, as a cancel would. Otherwise it fills the query with the phrase, the offered entry at
// chosen and the default date range from the current time.
class FakeSearchDialog final : public ISearchDialogPort
{
public:
    bool Run(const std::vector<CUtf8String>& offered, CItemQuery& query, int& list) override
    {
        labels = offered;
        if (chosen < 0)
            return false;
        query.keywords = CUtf8String(phrase.c_str());
        query.list = offered[static_cast<std::size_t>(chosen)];
        DefaultSearchDates(static_cast<long long>(std::time(nullptr)), query.fromDate, query.toDate);
        list = chosen;
        return true;
    }
    int chosen = 0;
    std::string phrase;
    std::vector<CUtf8String> labels;
};

class FrameHandlersSearchTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // Each feed serves two items titled with the feed name and an index (for example "Alpha 0"
        // and "Alpha 1"), which the searches below match by title.
        SetUpLists({"default.mdb", "user1.mdb"});
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            m_server.ServeText(std::string("/") + name + ".xml", RssFeedText(name, 2), "application/rss+xml");
        WriteTree(kTree);
        m_services.searchDialog = &m_search;
        MakeFrameWithTree();
    }

    std::string Url(const std::string& path) const { return m_server.Url(path); }

    std::vector<std::string> RowTitles() const
    {
        std::vector<std::string> titles;
        for (const CItemRow& row : m_items.rows)
            titles.push_back(row.title);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    FakeSearchDialog m_search;
};

} // namespace

TEST_F(FrameHandlersSearchTest, FindSearchesTheChosenListOfTwo)
{
    std::size_t news = 0;
    std::size_t radio = 0;
    ASSERT_TRUE(SubscribeFeeds(
        *m_frame, FindNodeByLabel(m_tree, "News", m_tree.GetChildItem(m_tree.GetRootItem())),
        {CUtf8String(Url("/Alpha.xml").c_str())}, {}, [&news](std::size_t added) { news = added; }));
    ASSERT_TRUE(
        SubscribeFeeds(*m_frame, FindNodeByLabel(m_tree, "Radio", m_tree.GetChildItem(m_tree.GetRootItem())),
                       {CUtf8String(Url("/Beta.xml").c_str()), CUtf8String(Url("/Gamma.xml").c_str())}, {},
                       [&radio](std::size_t added) { radio = added; }));
    // Subscribing reports the added counts later, so the loop pumps until News has one feed and
    // Radio has two.
    ASSERT_TRUE(Pump([&] { return news == 1 && radio == 2; })) << news << " " << radio;
    // The refresh pass fetches what the imports added.
    ASSERT_TRUE(PumpUntilIdle());

    const struct
    {
        int list;
        const char* phrase;
        std::vector<std::string> rows;
    } cases[] = {
        {0, "Alpha", {"Alpha 0", "Alpha 1"}},
        {1, "Beta", {"Beta 0", "Beta 1"}},
        {1, "1", {"Beta 1", "Gamma 1"}},
    };
    for (const auto& test : cases)
    {
        m_search.chosen = test.list;
        m_search.phrase = test.phrase;
        ASSERT_TRUE(m_frame->GetCommands().Run(FrameCommandIds::kFind));
        EXPECT_EQ(RowTitles(), test.rows) << test.phrase;
        EXPECT_EQ(m_frame->GetListMode(), kListModeSearch);
        // The query's list is the chosen list's database file, although the dialog was offered the
        // node labels.
        EXPECT_STREQ(m_frame->GetItemQuery().list.GetString(), test.list == 0 ? "default.mdb" : "user1.mdb");
    }
    ASSERT_EQ(m_search.labels.size(), 2u);
    EXPECT_STREQ(m_search.labels[0].GetString(), "News");
    EXPECT_TRUE(m_messages.Texts().empty());

    // Alpha is not in the second list; an empty phrase is refused; a cancelled dialog keeps the rows.
    m_search.chosen = 1;
    m_search.phrase = "Alpha";
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    m_search.phrase.clear();
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_EQ(m_messages.Texts()[0], FormatResourceString(kIdsSearchNoResult, "Alpha").GetString());
    EXPECT_EQ(m_messages.Texts()[1], LoadResourceString(kIdsSearchPhraseEmpty).GetString());
    m_search.chosen = -1;
    m_frame->GetCommands().Run(FrameCommandIds::kFind);
    EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Beta 1", "Gamma 1"}));
}

TEST(SearchDialogDatesTest, TheFirstRangeIsTheLastFourteenDays)
{
    CUtf8String from;
    CUtf8String to;
    // 2026-03-15 12:00 local time.
    std::tm noon{};
    // tm_year counts from 1900 and tm_mon from 0. tm_isdst -1 lets mktime decide on daylight
    // saving. Fourteen days back from day 15 gives day 1 of the same month.
    noon.tm_year = 126;
    noon.tm_mon = 2;
    noon.tm_mday = 15;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    DefaultSearchDates(static_cast<long long>(std::mktime(&noon)), from, to);
    EXPECT_STREQ(from.GetString(), "2026-03-01");
    EXPECT_STREQ(to.GetString(), "2026-03-15");
}
