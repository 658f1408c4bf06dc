/*
 * Checks that the navigation history moves its current entry only when Record confirms a pending
 * step, and treats any other recorded address as a new page that drops the entries ahead of it. It
 * also checks that a written page's HTML stays with its entry and that the list is capped at
 * kMaxPages.
 */
#include "ui/core/browser/CNavigationHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The addresses in order, the current one in brackets.
std::string Describe(const CNavigationHistory& history)
{
    std::string out;
    for (std::size_t n = 0; n < history.GetPages().size(); ++n)
    {
        const std::string url = history.GetPages()[n].url.GetString();
        // Every entry is followed by one space, so three pages with the last one current read "a b
        // [c] ", trailing space included.
        out += (n == history.GetCurrent() ? "[" + url + "]" : url) + " ";
    }
    return out;
}

} // namespace

TEST(CNavigationHistoryTest, AStepEndsOnlyWhenItsPageIsShownAndANewPageDropsThoseAhead)
{
    CNavigationHistory history;
    // A fresh history has no entries, so there is nothing behind and StepBack returns null instead
    // of a page.
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_EQ(nullptr, history.StepBack());
    for (const char* url : {"a", "b", "c"})
        history.Record(url);
    EXPECT_EQ("a b [c] ", Describe(history));
    EXPECT_FALSE(history.CanGoForward());

    // StepBack hands back the target entry, here b, and leaves it pending until a matching Record
    // arrives.
    const CNavigationHistory::CPage* back = history.StepBack();
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("b", back->url.GetString());
    EXPECT_EQ("a b [c] ", Describe(history)) << "nothing moves till the view shows the page";
    history.Record("b");
    EXPECT_EQ("a [b] c ", Describe(history));
    ASSERT_TRUE(history.CanGoForward());

    // A step another page overtook counts as a new page, which drops the pages ahead.
    history.StepBack();
    // The pending step aims at a, but a different address is recorded, so it goes in after the
    // current b and c, which was ahead, is dropped.
    history.Record("elsewhere");
    EXPECT_EQ("a b [elsewhere] ", Describe(history));

    // A cancelled step is no step: the page it went to becomes a new entry.
    history.StepBack();
    history.CancelStep();
    // The step to b was cancelled, so recording b does not move back: it appends a second b after
    // elsewhere.
    history.Record("b");
    EXPECT_EQ("a b elsewhere [b] ", Describe(history));
    history.StepForward();
    EXPECT_EQ("a b elsewhere [b] ", Describe(history)) << "nothing ahead";
}

TEST(CNavigationHistoryTest, AWrittenPageKeepsItsHtmlAndTheOldestPagesDropOut)
{
    CNavigationHistory history;
    // The address is paired with its HTML before the view loads it, and the next Record of that
    // same address keeps the HTML on the entry.
    history.SetWrittenPage({"file:///t/quenlark-page-1", "<p>item</p>"});
    history.Record("file:///t/quenlark-page-1");
    history.Record("https://example.test/story");
    ASSERT_EQ(2u, history.GetPages().size());
    EXPECT_STREQ("<p>item</p>", history.GetPages()[0].html.GetString());
    EXPECT_TRUE(history.GetPages()[1].html.IsEmpty()) << "a web page is loaded again from its address";

    // The two entries plus kMaxPages more make kMaxPages + 2, so the oldest two, including the
    // written page, drop out, and the current entry is the last one.
    for (std::size_t n = 0; n < CNavigationHistory::kMaxPages; ++n)
        history.Record(("https://example.test/" + std::to_string(n)).c_str());
    ASSERT_EQ(CNavigationHistory::kMaxPages, history.GetPages().size());
    EXPECT_STREQ("https://example.test/0", history.GetPages()[0].url.GetString());
    EXPECT_EQ(CNavigationHistory::kMaxPages - 1, history.GetCurrent());
    EXPECT_TRUE(history.CanGoBack());
}
