/*
 * Turns the Download section into control values and back. The constructor maps the counts, the
 * interval and the timers to choice indexes and hour/minute pairs. FindInvalidControl checks the
 * one free-text field. GetSettings starts from the untouched copy, so fields the page does not
 * show or does not take keep their stored values.
 */
#include "ui/core/preferences/PrefFrameDownload.h"

#include "settings/SettingValues.h"
#include "settings/StringTable.h"
#include "ui/core/preferences/CNumberField.h"

namespace
{

constexpr int kMaxScanThreads = 8;
constexpr int kMaxDownloadThreads = 4;
// Up to a terabyte kept free; 0 keeps nothing back.
const CNumberField kFreeSpace(PrefFrameDownload::kFreeSpaceEdit, kIdsFieldFreeSpace, 0, 1024 * 1024);

struct Interval
{
    unsigned text;
    int minutes;
};

constexpr Interval kIntervals[] = {
    {kIdsInterval30Minutes, 30}, {kIdsInterval1Hour, 60},   {kIdsInterval2Hours, 120},
    {kIdsInterval4Hours, 240},   {kIdsInterval8Hours, 480},
};
// The number of entries in kIntervals, five here; it bounds the lookups in the constructor and in
// GetSettings.
constexpr int kIntervalCount = static_cast<int>(sizeof(kIntervals) / sizeof(kIntervals[0]));

// A count shown as the choice "1" to "max": its index, the first for a count outside.
int CountChoice(int count, int max)
{
    // For example, a stored 3 with max 8 shows index 2, while a stored 0 or 12 shows index 0,
    // which GetSettings writes back as 1.
    return count >= 1 && count <= max ? count - 1 : 0;
}

std::vector<CUtf8String> CountTexts(int max)
{
    std::vector<CUtf8String> texts;
    for (int n = 1; n <= max; ++n)
    {
        CUtf8String text;
        text.Format("%d", n);
        texts.push_back(text);
    }
    return texts;
}

} // namespace

PrefFrameDownload::PrefFrameDownload(const CDownloadSettings& settings) : m_copy(settings)
{
    m_controls.autoDownload = settings.bAutoDownload;
    m_controls.freeSpaceText.Format("%d", settings.nMinFreeSpace);
    m_controls.scanThreadsChoice = CountChoice(settings.nMaxScanningThreads, kMaxScanThreads);
    m_controls.downloadThreadsChoice = CountChoice(settings.nMaxDownloadingThreads, kMaxDownloadThreads);
    m_controls.intervalScheduler = settings.bIntervalScheduler;
    // A stored interval that matches none of the entries keeps choice 0, the 30-minute entry, and
    // that is what gets stored on OK with "Run every".
    for (int n = 0; n < kIntervalCount; ++n)
    {
        if (kIntervals[n].minutes == settings.nSchedulerInterval)
            m_controls.intervalChoice = n;
    }
    for (int timer = 0; timer < kTimerCount; ++timer)
    {
        m_controls.timerEnabled[timer] = settings.bEnableTimer[timer];
        // Each stored timer is split into the local hour and minute that its picker shows.
        LocalTimeOfDay(settings.timer[timer], m_controls.timerHour[timer], m_controls.timerMinute[timer]);
    }
}

std::vector<CUtf8String> PrefFrameDownload::ScanThreadTexts()
{
    return CountTexts(kMaxScanThreads);
}

std::vector<CUtf8String> PrefFrameDownload::DownloadThreadTexts()
{
    return CountTexts(kMaxDownloadThreads);
}

std::vector<CUtf8String> PrefFrameDownload::IntervalTexts()
{
    std::vector<CUtf8String> texts;
    for (const Interval& interval : kIntervals)
        texts.push_back(LoadResourceString(interval.text));
    return texts;
}

bool PrefFrameDownload::IsTimePickerEnabled(int timer) const
{
    // An out-of-range timer index gives false instead of reading past the arrays.
    return !m_controls.intervalScheduler && timer >= 0 && timer < kTimerCount &&
           m_controls.timerEnabled[timer];
}

unsigned PrefFrameDownload::FindInvalidControl() const
{
    return kFreeSpace.Accepts(m_controls.freeSpaceText) ? 0 : kFreeSpaceEdit;
}

CUtf8String PrefFrameDownload::DescribeInvalidControl() const
{
    // Empty whenever the field is accepted, which matches FindInvalidControl returning 0.
    return kFreeSpace.Accepts(m_controls.freeSpaceText) ? CUtf8String() : kFreeSpace.DescribeRange();
}

CDownloadSettings PrefFrameDownload::GetSettings() const
{
    CDownloadSettings settings = m_copy;
    settings.bAutoDownload = m_controls.autoDownload;
    int freeSpace = 0;
    // Text that cannot be read leaves the stored free space unchanged.
    if (kFreeSpace.Read(m_controls.freeSpaceText, freeSpace))
        settings.nMinFreeSpace = freeSpace;
    // Choice indexes start at zero, so index 3 stores 4 threads.
    settings.nMaxScanningThreads = m_controls.scanThreadsChoice + 1;
    settings.nMaxDownloadingThreads = m_controls.downloadThreadsChoice + 1;
    settings.bIntervalScheduler = m_controls.intervalScheduler;
    if (m_controls.intervalScheduler)
    {
        if (m_controls.intervalChoice >= 0 && m_controls.intervalChoice < kIntervalCount)
            settings.nSchedulerInterval = kIntervals[m_controls.intervalChoice].minutes;
        // Returning here leaves every timer as it is in the copy.
        return settings;
    }
    for (int timer = 0; timer < kTimerCount; ++timer)
    {
        settings.bEnableTimer[timer] = m_controls.timerEnabled[timer];
        // The previous stored timer is passed along with the new hour and minute; a timer that is
        // off keeps its stored time.
        if (m_controls.timerEnabled[timer])
            settings.timer[timer] =
                AtTimeOfDay(m_copy.timer[timer], m_controls.timerHour[timer], m_controls.timerMinute[timer]);
    }
    return settings;
}
