// The pages of the Preferences sheet: what their controls show for the stored values, which
// controls are enabled, and the section each gives back.

#include "ui/core/preferences/PrefFrameDatabase.h"
#include "ui/core/preferences/PrefFrameDownload.h"
#include "ui/core/preferences/PrefFrameGeneral.h"
#include "ui/core/preferences/PrefFramePodcast.h"

#include "settings/SettingValues.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quenlark::test;

// A stored refresh rate in minutes is shown exactly. Multiples of 60 above 60 switch the unit to
// hours (120 → "2", 2880 → "48"), while 60, 90, 5 and 0 stay in minutes. Reading the settings back
// without an edit gives the stored value.
TEST(PrefFramePagesTest, GeneralShowsTheRefreshRateExactlyAndAnUntouchedOneIsStoredAsItWas)
{
    struct Case
    {
        int stored;
        const char* shown;
        IntervalUnit unit;
    };
    const Case cases[] = {
        {90, "90", IntervalUnit::Minutes}, {60, "60", IntervalUnit::Minutes},
        {120, "2", IntervalUnit::Hours},   {5, "5", IntervalUnit::Minutes},
        {0, "0", IntervalUnit::Minutes},   {2880, "48", IntervalUnit::Hours},
    };
    for (const Case& c : cases)
    {
        CGeneralSettings settings;
        settings.nRefreshRate = c.stored;
        PrefFrameGeneral page(settings);
        EXPECT_STREQ(page.GetControls().refreshText.GetString(), c.shown) << c.stored;
        EXPECT_EQ(page.GetControls().refreshUnit, c.unit) << c.stored;
        EXPECT_EQ(page.GetSettings().nRefreshRate, c.stored) << c.stored << ": OK without a change";
    }
    CGeneralSettings settings;
    settings.nRefreshRate = 90;
    PrefFrameGeneral page(settings);
    // Changing only the unit reinterprets the shown text: "90" in hours is 90 × 60 = 5400 minutes.
    // The text "2" with hours then gives 120.
    page.GetControls().refreshUnit = IntervalUnit::Hours;
    EXPECT_EQ(page.GetSettings().nRefreshRate, 5400) << "90 hours once the unit was changed";
    page.GetControls().refreshText = "2";
    EXPECT_EQ(page.GetSettings().nRefreshRate, 120);
}

// A stored timeout that is not among the choices (45 s) shows choice 0, and OK writes that
// choice's value, 5 seconds, over it.
TEST(PrefFramePagesTest, GeneralTimeOutThatIsNoChoiceShowsTheFirstAndBecomesIt)
{
    CGeneralSettings settings;
    settings.nDefaultTimeout = 45;
    PrefFrameGeneral page(settings);
    EXPECT_EQ(page.GetControls().timeoutChoice, 0);
    EXPECT_STREQ(PrefFrameGeneral::TimeoutTexts()[0].GetString(), "5 sec.");
    EXPECT_EQ(page.GetSettings().nDefaultTimeout, 5);
    page.GetControls().timeoutChoice = 3;
    EXPECT_STREQ(PrefFrameGeneral::TimeoutTexts()[3].GetString(), "1 min.");
    EXPECT_EQ(page.GetSettings().nDefaultTimeout, 60);
    settings.nDefaultTimeout = 300;
    // A value that is among the choices selects it: 300 s maps to index 4.
    EXPECT_EQ(PrefFrameGeneral(settings).GetControls().timeoutChoice, 4);
}

TEST(PrefFramePagesTest, DownloadSchedulerModesLeaveTheOtherModesValuesAlone)
{
    CDownloadSettings settings;
    settings.nSchedulerInterval = 240;
    settings.bEnableTimer[2] = true;
    const std::time_t timer2 = settings.timer[2];
    const std::time_t timer4 = settings.timer[4];

    // "Run every": the daily timers are not taken, whatever the page shows for them.
    PrefFrameDownload every(settings);
    // 240 minutes is interval choice 3. In interval mode the timer checkboxes and time pickers are
    // disabled.
    EXPECT_EQ(every.GetControls().intervalChoice, 3);
    EXPECT_TRUE(every.IsIntervalEnabled());
    EXPECT_FALSE(every.IsTimerCheckEnabled());
    EXPECT_FALSE(every.IsTimePickerEnabled(2));
    every.GetControls().timerEnabled[4] = true;
    every.GetControls().intervalChoice = 1;
    CDownloadSettings taken = every.GetSettings();
    // Choice 1 gives 60 minutes. Timer 4, ticked on the page, is dropped because interval mode
    // takes no timers.
    EXPECT_EQ(taken.nSchedulerInterval, 60);
    EXPECT_FALSE(taken.bEnableTimer[4]);

    // "Run At": the interval stays; only the times of the timers that are on are taken.
    PrefFrameDownload at(settings);
    // Clearing intervalScheduler switches to the daily timers. Timer 2 was stored enabled, so its
    // picker is enabled, and timer 4's is not.
    at.GetControls().intervalScheduler = false;
    EXPECT_FALSE(at.IsIntervalEnabled());
    EXPECT_TRUE(at.IsTimePickerEnabled(2));
    EXPECT_FALSE(at.IsTimePickerEnabled(4));
    at.GetControls().intervalChoice = 0;
    at.GetControls().timerHour[2] = 9;
    at.GetControls().timerMinute[2] = 5;
    at.GetControls().timerHour[4] = 23;
    taken = at.GetSettings();
    // Choice 0 is ignored in this mode, so the stored 240 survives.
    EXPECT_EQ(taken.nSchedulerInterval, 240);
    EXPECT_FALSE(taken.bIntervalScheduler);
    EXPECT_TRUE(taken.bEnableTimer[2]);
    // Only the enabled timer takes the picked time: timer 2 becomes AtTimeOfDay of its stored
    // value at 9:05. Timer 4 keeps its stored value despite the hour 23.
    EXPECT_EQ(taken.timer[2], AtTimeOfDay(timer2, 9, 5));
    EXPECT_EQ(taken.timer[4], timer4);
}

// Counts missing from their lists (12 scan threads, a 45-minute interval) select choice 0. 3
// download threads is in its list at index 2.
TEST(PrefFramePagesTest, DownloadCountsOutsideTheirChoicesShowTheFirst)
{
    CDownloadSettings settings;
    settings.nMaxScanningThreads = 12;
    settings.nMaxDownloadingThreads = 3;
    settings.nSchedulerInterval = 45;
    PrefFrameDownload page(settings);
    EXPECT_EQ(page.GetControls().scanThreadsChoice, 0);
    EXPECT_EQ(page.GetControls().downloadThreadsChoice, 2);
    EXPECT_EQ(page.GetControls().intervalChoice, 0);
    EXPECT_STREQ(PrefFrameDownload::IntervalTexts()[4].GetString(), "8 hour");
    EXPECT_EQ(PrefFrameDownload::ScanThreadTexts().size(), 8u);
    EXPECT_EQ(PrefFrameDownload::DownloadThreadTexts().size(), 4u);
}

// The library playlist format needs the library player. Without it, a stored library choice is
// disabled and reads back as M3U.
TEST(PrefFramePagesTest, PodcastOffersTheLibraryPlayerOnlyWhereItCanBeUsed)
{
    CPodcastSettings settings;
    settings.nFormatPlayLists = CPodcastSettings::kPlayerLibrary;
    const PrefFramePodcast without(settings, /*libraryPlayerAvailable=*/false);
    EXPECT_FALSE(without.IsLibraryPlayerEnabled());
    EXPECT_EQ(without.GetSettings().nFormatPlayLists, CPodcastSettings::kPlayerM3u);
    const PrefFramePodcast with(settings, /*libraryPlayerAvailable=*/true);
    EXPECT_TRUE(with.IsLibraryPlayerEnabled());
    EXPECT_EQ(with.GetSettings().nFormatPlayLists, CPodcastSettings::kPlayerLibrary);
}

// The program's engines folder holds one plug-in, named from its file without the db prefix and
// the .so suffix. It is selected, and its info fills the text, the editable fields and the
// password.
TEST(PrefFramePagesTest, DatabaseListsTheEnginePluginsAndShowsTheChosenOnesDescription)
{
    CDatabaseSettings settings;
    PrefFrameDatabase page(settings, CDiskFile((ProgramFolder() + "/engines").c_str()));
    page.Open();
    ASSERT_EQ(page.GetEngines().size(), 1u);
    EXPECT_STREQ(page.GetEngines()[0].GetString(), "Kestrel");
    EXPECT_EQ(page.GetSelectedEngine(), 0);
    EXPECT_TRUE(page.GetInfoText().StartsWith("SQLite database")) << page.GetInfoText().GetString();
    EXPECT_TRUE(page.IsPasswordEditable()) << "the engine takes a password";
    EXPECT_FALSE(page.IsUserEditable());
    EXPECT_STREQ(page.GetPassword().GetString(), "morvak");
}

TEST(PrefFramePagesTest, DatabaseEnginesThatCannotBeAskedSaySoAndAreNotChosen)
{
    TempDir engines;
    // Only db*.so files are listed: Junk, Kestrel and NoInfo. notes.txt is skipped, and so is
    // db.so, which has no name after the prefix.
    engines.Write("dbJunk.so", "not a library");
    std::filesystem::copy_file(ProgramFolder() + "/engines/dbKestrel.so", engines.File("dbKestrel.so"));
    // A library without GetInfo: the torrent plug-in under an engine's name.
    std::filesystem::copy_file(ProgramFolder() + "/torrentengine.so", engines.File("dbNoInfo.so"));
    engines.Write("notes.txt", "");
    engines.Write("db.so", "");
    CDatabaseSettings settings;
    settings.strDatabase = "Missing";
    PrefFrameDatabase page(settings, CDiskFile(engines.Path().c_str()));
    page.Open();
    ASSERT_EQ(page.GetEngines().size(), 3u);
    EXPECT_STREQ(page.GetEngines()[0].GetString(), "Junk");
    EXPECT_STREQ(page.GetEngines()[2].GetString(), "NoInfo");
    // The stored engine Missing is absent, so index 0 is selected, and Junk fails to load as a
    // library.
    EXPECT_EQ(page.GetSelectedEngine(), 0) << "the stored engine is not there: the first";
    EXPECT_STREQ(page.GetInfoText().GetString(), "Can not load database engine. ");
    EXPECT_FALSE(page.IsPasswordEditable());

    // A library that loads but lacks GetInfo gets its own message, and the engine name stays the
    // stored one.
    page.SelectEngine(2);
    EXPECT_STREQ(page.GetInfoText().GetString(),
                 "Can not find GetInfo() in Engine. Serious error is suspected.");
    EXPECT_STREQ(page.GetEngineName().GetString(), "Missing")
        << "an engine that cannot be asked is not taken";
    page.SelectEngine(1);
    EXPECT_STREQ(page.GetEngineName().GetString(), "Kestrel");
    EXPECT_TRUE(page.IsPasswordEditable());
    page.SelectEngine(0);
    // Selecting Junk again after Kestrel does not disable the password field.
    EXPECT_TRUE(page.IsPasswordEditable()) << "once editable, the field stays so";

    // A folder that does not exist gives no engines and no info text.
    PrefFrameDatabase empty(settings, CDiskFile(engines.File("none").c_str()));
    empty.Open();
    EXPECT_TRUE(empty.GetEngines().empty());
    EXPECT_TRUE(empty.GetInfoText().IsEmpty());
}
