#pragma once

// The Download page of the Preferences sheet: automatic or manual downloads, the free-space reserve,
// the thread counts, and the scheduler (every so often, or at up to six times of day).

#include "settings/CConfig.h"
#include "ui/core/preferences/CPrefPage.h"

#include <vector>

class PrefFrameDownload final : public CPrefPage
{
public:
    static constexpr int kTimerCount = CDownloadSettings::kTimerCount;
    static constexpr unsigned kAutomatic = 1048;
    static constexpr unsigned kManual = 1049;
    static constexpr unsigned kFreeSpaceEdit = 1050;
    static constexpr unsigned kScanThreads = 1053;
    static constexpr unsigned kDownloadThreads = 1054;
    static constexpr unsigned kRunAt = 1055;
    static constexpr unsigned kRunEvery = 1056;
    static constexpr unsigned kIntervalChoice = 1057;
    // The six daily timers' checks and time pickers, in timer order.
    static constexpr unsigned kTimerChecks[kTimerCount] = {1059, 1060, 1061, 1062, 1063, 1067};
    static constexpr unsigned kTimerPickers[kTimerCount] = {1064, 1065, 1066, 1068, 1069, 1070};

    struct Controls
    {
        bool autoDownload = false;
        CUtf8String freeSpaceText;
        int scanThreadsChoice = 0;     // "1" to "8"
        int downloadThreadsChoice = 0; // "1" to "4"
        bool intervalScheduler = true; // "Run every", else "Run At"
        int intervalChoice = 0;        // index into IntervalTexts()
        bool timerEnabled[kTimerCount] = {};
        int timerHour[kTimerCount] = {};
        int timerMinute[kTimerCount] = {};
    };

    explicit PrefFrameDownload(const CDownloadSettings& settings);

    static std::vector<CUtf8String> ScanThreadTexts();
    static std::vector<CUtf8String> DownloadThreadTexts();
    // "30 min.", "1 hour", "2 hour", "4 hour", "8 hour".
    static std::vector<CUtf8String> IntervalTexts();

    Controls& GetControls() { return m_controls; }
    const Controls& GetControls() const { return m_controls; }

    // "Run every" enables its interval; "Run At" the six checks, and each time while its check is set.
    bool IsIntervalEnabled() const { return m_controls.intervalScheduler; }
    bool IsTimerCheckEnabled() const { return !m_controls.intervalScheduler; }
    bool IsTimePickerEnabled(int timer) const;

    // The free space takes 0 to 1048576 MB; the other numbers are choices.
    unsigned FindInvalidControl() const override;
    CUtf8String DescribeInvalidControl() const override;
    // With "Run every" the daily timers stay as they were; with "Run At" the interval does, and only
    // the times of the timers that are on are taken.
    CDownloadSettings GetSettings() const;

private:
    CDownloadSettings m_copy;
    Controls m_controls;
};
