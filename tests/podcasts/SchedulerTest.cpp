/*
 * Checks how the download manager arms its scheduler timer through a timer port that records each
 * request instead of arming anything. TZ is pinned to UTC and the manager's clock is fixed to
 * moments on one date, so every delay is exact. Each case writes download settings into the shared
 * configuration object, builds a manager with a null argument and calls ScheduleDownloadTimer. It
 * then reads back the millisecond delays that were armed or the kills that were made. The
 * configuration singleton is deleted before and after every test, so each test starts from a fresh
 * one in a temporary documents folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "downloads/IDownloadTimerPort.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using quenlark::test::ScopedEnv;
using quenlark::test::TempDir;

namespace
{

// SetTimer keeps every requested delay in milliseconds and KillTimer counts its calls and reports
// success, so tests can assert exactly what the scheduler asked for.
class RecordingTimers : public IDownloadTimerPort
{
public:
    unsigned long SetTimer(unsigned id, unsigned long milliseconds) override
    {
        armed.push_back(milliseconds);
        // Echoing the id back lets the interval case expect ScheduleDownloadTimer to return 2 when
        // it is called with id 2.
        return id;
    }
    bool KillTimer(unsigned) override
    {
        ++killed;
        return true;
    }
    std::vector<unsigned long> armed;
    int killed = 0;
};

// A local time of 2024-03-10 (no daylight-saving change in UTC).
std::time_t At(int hour, int minute, int second = 0)
{
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 10;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // An isdst of -1 lets mktime decide daylight saving itself. Under UTC there is none, so At(9,
    // 0) and At(8, 0) lie exactly 3600 seconds apart.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

class SchedulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This rereads TZ after the fixture's member set it to UTC, because members are built
        // before SetUp runs. It makes mktime here and in the code under test use the same zone.
        tzset();
        // Any configuration object left by an earlier test is dropped, so GetConfig builds a new
        // one under this fixture's temporary documents folder.
        DeleteConfig();
        ASSERT_NE(nullptr, GetConfig());
    }
    void TearDown() override { DeleteConfig(); }
    // `storedSecond`: the seconds the stored times carry (those of the moment a time was made).
    static CDownloadSettings Daily(std::vector<std::pair<int, int>> times, int storedSecond = 0)
    {
        // The cleared settings are the starting point, and only the first times.size() timers are
        // enabled. The "none enabled" case relies on the cleared settings enabling no timer at
        // all.
        CDownloadSettings settings(CDownloadSettings::Init::Cleared);
        settings.bIntervalScheduler = false;
        for (std::size_t n = 0; n < times.size(); ++n)
        {
            settings.bEnableTimer[n] = true;
            settings.timer[n] = At(times[n].first, times[n].second, storedSecond);
        }
        return settings;
    }

    TempDir m_dir;
    // This is declared after m_dir so that the folder exists before the variable names it. Members
    // are destroyed in reverse order, so the variable is restored before the folder goes.
    ScopedEnv m_documents{"QUENLARK_DOCUMENTS_DIR", m_dir.File("Documents")};
    ScopedEnv m_zone{"TZ", std::string("UTC")};
};

TEST_F(SchedulerTest, IntervalOfZeroOrLessBecomesFiveMinutesAndIsStored)
{
    for (const int interval : {0, -4})
    {
        // The settings are reread on every pass, so the second pass starts from the 5 that the
        // first pass stored and overwrites it with -4.
        CDownloadSettings settings = GetConfig()->GetDownloadSettings();
        settings.bIntervalScheduler = true;
        settings.nSchedulerInterval = interval;
        GetConfig()->SetDownloadSettings(settings);
        CDownloadManager manager(nullptr);
        RecordingTimers timers;
        EXPECT_EQ(2, manager.ScheduleDownloadTimer(&timers, 2));
        // A delay of 5 minutes is 5 * 60000 = 300000 milliseconds, so nSchedulerInterval is
        // counted in minutes.
        EXPECT_EQ(std::vector<unsigned long>{5 * 60000UL}, timers.armed);
        EXPECT_EQ(5, GetConfig()->GetDownloadSettings().nSchedulerInterval);
    }
}

TEST_F(SchedulerTest, DailyTimesPickTheNextOneAfterNow)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> times;
        int nowHour;
        long expectedSeconds; // -1: killed
        int storedSecond = 0;
        int nowSecond = 0;
    } cases[] = {
        {"08:00 seen at 09:00 fires tomorrow", {{8, 0}}, 9, 23 * 3600},
        {"the earliest of several", {{8, 0}, {13, 30}, {10, 15}}, 9, 3600 + 15 * 60},
        {"none enabled", {}, 9, -1},
        {"only one equal to now", {{9, 0}}, 9, 24 * 3600},
        // A time stored with seconds still fires on its minute.
        {"10:15 stored as 10:15:38 fires at 10:15:00", {{10, 15}}, 9, 3600 + 15 * 60, 38},
        {"fired at 09:00:00, its :38 not yet passed", {{9, 0}}, 9, 24 * 3600, 38},
        {"armed at 08:59:57 for 09:00", {{9, 0}}, 8, 3, 38, 59 * 60 + 57},
    };
    for (const auto& c : cases)
    {
        GetConfig()->SetDownloadSettings(Daily(c.times, c.storedSecond));
        CDownloadManager manager(nullptr);
        // The clock reads the given hour, minute 0 and nowSecond seconds. For example, the last
        // case gives 08:00:00 + 3597 s = 08:59:57, three seconds before its 09:00 timer.
        const std::time_t now = At(c.nowHour, 0, c.nowSecond);
        manager.SetClock([now] { return now; });
        RecordingTimers timers;
        const long result = manager.ScheduleDownloadTimer(&timers, 2);
        if (c.expectedSeconds < 0)
        {
            EXPECT_EQ(1, timers.killed) << c.name;
            EXPECT_TRUE(timers.armed.empty()) << c.name;
            EXPECT_EQ(1, result) << c.name;
        }
        else
        {
            ASSERT_EQ(1u, timers.armed.size()) << c.name;
            // Delays are whole seconds scaled to milliseconds. For 10:15 seen at 09:00 that is
            // 4500 s, or 4500000 ms. A time equal to or before now rolls over to the next day,
            // which gives 24 * 3600 s.
            EXPECT_EQ(static_cast<unsigned long>(c.expectedSeconds) * 1000UL, timers.armed[0]) << c.name;
        }
    }
}

TEST_F(SchedulerTest, MinimumFreeSpaceIsInMegabytes)
{
    CDownloadManager manager(nullptr);
    CDownloadSettings settings = GetConfig()->GetDownloadSettings();
    settings.nMinFreeSpace = 1;
    GetConfig()->SetDownloadSettings(settings);
    // The argument is a size in bytes. With one megabyte required and nothing asked for, the
    // temporary disk is expected to pass.
    EXPECT_TRUE(manager.HasFreeDiskSpace(0));
    // Far more than any disk holds: 2^31 - 1 megabytes would overflow 32-bit byte arithmetic.
    settings.nMinFreeSpace = 0x7fffffff;
    GetConfig()->SetDownloadSettings(settings);
    EXPECT_FALSE(manager.HasFreeDiskSpace(0));
    settings.nMinFreeSpace = 0;
    GetConfig()->SetDownloadSettings(settings);
    // With no minimum set, asking for 2^62 bytes must still fail.
    EXPECT_FALSE(manager.HasFreeDiskSpace(std::int64_t{1} << 62));

    RecordingTimers timers;
    settings.nMinFreeSpace = 0x7fffffff;
    GetConfig()->SetDownloadSettings(settings);
    long timer = 0;
    // StartAll refuses to start while the minimum cannot be met, and in that case it arms no timer
    // either.
    EXPECT_FALSE(manager.StartAll(nullptr, &timers, timer));
    EXPECT_TRUE(timers.armed.empty());
}

} // namespace
