/*
 * Tests the form logic behind the subscription dialogs without any window. It checks how a stored
 * interval in minutes is shown as a number and a unit and read back. It checks how an OK trims
 * texts and refuses blank or non-numeric fields with a message id and the field to return to. It
 * also checks which address the feed and open-URL dialogs start with, drawn from the caller, the
 * clipboard or the update host in the environment.
 */
#include "ui/core/subscriptions/SubscriptionForms.h"

#include "foundation/desktop/Clipboard.h"
#include "settings/StringTable.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenlark::test;

namespace
{

void PutOnClipboard(const char* text)
{
    CUtf8String unused;
    SetClipboardText(unused, text);
}

class SubscriptionFormsTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallClipboardPort(nullptr); }
    // Clipboard text put there by a test is cleared after it, so no test sees another's.
    void TearDown() override { PutOnClipboard(""); }

    ScopedEnv m_site{"QUENLARK_UPDATE_HOST", "http://site.test"};
};

TEST_F(SubscriptionFormsTest, IntervalsShowInALargerUnitOnlyWhenItHoldsThemAndReadBackUnchanged)
{
    // A larger unit is shown only when the minutes divide evenly: 90 stays in minutes, 120 becomes
    // 2 hours and 2880 becomes 2 days; 1500 and 4380 are whole hours beyond a day yet stay in
    // minutes, so in these cases hours appear only below 1440.
    const struct
    {
        int minutes;
        const char* number;
        IntervalUnit unit;
    } cases[] = {
        {0, "0", IntervalUnit::Minutes},       {45, "45", IntervalUnit::Minutes},
        {60, "1", IntervalUnit::Hours},        {90, "90", IntervalUnit::Minutes},
        {120, "2", IntervalUnit::Hours},       {1440, "1", IntervalUnit::Days},
        {1500, "1500", IntervalUnit::Minutes}, {2880, "2", IntervalUnit::Days},
        {4380, "4380", IntervalUnit::Minutes},
    };
    const CChannelProperties typed{"http://feed.test/rss", "", false, false, 0};
    for (const auto& c : cases)
    {
        const CIntervalFields shown = ShowChannelInterval(c.minutes);
        EXPECT_STREQ(c.number, shown.number.GetString()) << c.minutes;
        EXPECT_EQ(c.unit, shown.unit) << c.minutes;
        // An OK without a change stores what was there.
        CChannelProperties accepted;
        // Feeding the shown fields back unchanged must give the same minutes, so 2 days reads back
        // as 2880.
        ASSERT_TRUE(AcceptChannelProperties(typed, shown, accepted).Accepted()) << c.minutes;
        EXPECT_EQ(c.minutes, accepted.interval);
    }
}

TEST_F(SubscriptionFormsTest, ChannelOkTrimsTextsAndRefusesABlankAddressOrAnIntervalThatIsNoNumber)
{
    // 2 hours reads back as 120 minutes, and the address and title lose their outer blanks and
    // tabs.
    const CIntervalFields twoHours{"2", IntervalUnit::Hours};
    CChannelProperties accepted;
    const CFormRefusal ok = AcceptChannelProperties(
        CChannelProperties{"  http://feed.test/rss \t", "  My feed ", true, false, 0}, twoHours, accepted);
    ASSERT_TRUE(ok.Accepted());
    EXPECT_STREQ("http://feed.test/rss", accepted.url.GetString());
    EXPECT_STREQ("My feed", accepted.title.GetString());
    EXPECT_TRUE(accepted.autoArchive);
    EXPECT_EQ(120, accepted.interval);

    // The address is checked before the interval, so a blank address with a bad interval refuses
    // the address; 3000000 days is 4,320,000,000 minutes, more than an int holds here, and is
    // refused like text that is no number.
    const struct
    {
        const char* url;
        CIntervalFields interval;
        unsigned message;
        FormField field;
    } refused[] = {
        {"   ", twoHours, kIdsEnterFeedUrl, FormField::Url},
        {"", {"abc", IntervalUnit::Minutes}, kIdsEnterFeedUrl, FormField::Url},
        {"http://a.test/", {"abc", IntervalUnit::Minutes}, kIdsEnterInteger, FormField::Interval},
        {"http://a.test/", {"", IntervalUnit::Minutes}, kIdsEnterInteger, FormField::Interval},
        {"http://a.test/", {"3000000", IntervalUnit::Days}, kIdsEnterInteger, FormField::Interval},
    };
    for (const auto& c : refused)
    {
        CChannelProperties untouched;
        const CFormRefusal refusal =
            AcceptChannelProperties(CChannelProperties{c.url, "t", false, false, 0}, c.interval, untouched);
        EXPECT_EQ(c.message, refusal.message) << c.url << " / " << c.interval.number.GetString();
        EXPECT_EQ(c.field, refusal.field);
        // A refused form leaves the output untouched.
        EXPECT_TRUE(untouched.url.IsEmpty());
    }
    EXPECT_STREQ("Please enter news feed URL.", LoadResourceString(kIdsEnterFeedUrl).GetString());

    CNewSubscription subscription;
    // New subscriptions follow the same address rule; an accepted one is trimmed and keeps its
    // list and its flags.
    EXPECT_EQ(kIdsEnterFeedUrl,
              AcceptNewSubscription(CNewSubscription{" ", "t", "News", false, false}, subscription).message);
    ASSERT_TRUE(
        AcceptNewSubscription(CNewSubscription{" http://b.test/ ", " B ", "Sport", false, true}, subscription)
            .Accepted());
    EXPECT_STREQ("http://b.test/", subscription.url.GetString());
    EXPECT_STREQ("B", subscription.title.GetString());
    EXPECT_STREQ("Sport", subscription.list.GetString());
    EXPECT_TRUE(subscription.autoDownload);
}

TEST_F(SubscriptionFormsTest, NewsWatchNeedsATitleFirstThenKeywords)
{
    const struct
    {
        const char* title;
        const char* keywords;
        unsigned message;
        FormField field;
    } cases[] = {
        {"", "", kIdsEnterWatchTitle, FormField::Title},
        {"  ", "linux", kIdsEnterWatchTitle, FormField::Title},
        {"Kernel", " \t ", kIdsEnterWatchKeywords, FormField::Keywords},
        {" Kernel ", " linux and kernel ", 0, FormField::None},
    };
    // The title is checked before the keywords, and blanks alone count as empty; an accepted watch
    // has message 0 and no field, with outer blanks trimmed and inner ones kept.
    for (const auto& c : cases)
    {
        CNewsWatch accepted;
        const CFormRefusal refusal = AcceptNewsWatch(CNewsWatch{c.title, c.keywords}, accepted);
        EXPECT_EQ(c.message, refusal.message) << c.title << "/" << c.keywords;
        EXPECT_EQ(c.field, refusal.field);
        if (refusal.Accepted())
        {
            EXPECT_STREQ("Kernel", accepted.title.GetString());
            EXPECT_STREQ("linux and kernel", accepted.keywords.GetString());
        }
    }
}

TEST_F(SubscriptionFormsTest, DialogsOpenOnTheCallersTheClipboardsOrADefaultAddress)
{
    PutOnClipboard("");
    // InitialFeedUrl prefers the caller's address, then the clipboard, and falls back to
    // kExampleFeedUrl when both are empty.
    EXPECT_STREQ(kExampleFeedUrl, InitialFeedUrl("").GetString());
    PutOnClipboard("http://copied.test/rss");
    EXPECT_STREQ("http://copied.test/rss", InitialFeedUrl("").GetString());
    EXPECT_STREQ("http://given.test/", InitialFeedUrl("http://given.test/").GetString());

    // In these cases the trimmed clipboard text is taken when it has a scheme, even with a space
    // inside, or a dot and no space; otherwise the dialog opens on the update host with a trailing
    // slash.
    const struct
    {
        const char* clipboard;
        const char* shown;
    } cases[] = {
        {"  https://news.test/a b  ", "https://news.test/a b"},
        {"FTP://files.test/f", "FTP://files.test/f"},
        {"\texample.org/feed\n", "example.org/feed"},
        {"two words.org", "http://site.test/"},
        {"nodot", "http://site.test/"},
        {"", "http://site.test/"},
    };
    for (const auto& c : cases)
    {
        PutOnClipboard(c.clipboard);
        EXPECT_STREQ(c.shown, InitialOpenUrl().GetString()) << c.clipboard;
    }
}

} // namespace
