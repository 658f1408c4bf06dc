#include "ui/core/preferences/PrefFrameGeneral.h"

#include "settings/SettingValues.h"
#include "settings/StringTable.h"

namespace
{

struct Timeout
{
    unsigned text;
    int seconds;
};

constexpr Timeout kTimeouts[] = {
    {kIdsTimeout5Seconds, 5}, {kIdsTimeout15Seconds, 15}, {kIdsTimeout30Seconds, 30},
    {kIdsTimeout1Minute, 60}, {kIdsTimeout5Minutes, 300},
};
constexpr int kTimeoutCount = static_cast<int>(sizeof(kTimeouts) / sizeof(kTimeouts[0]));

// A refresh at least once a week, shown in the unit the user picked.
constexpr int kLongestRefreshHours = 7 * 24;
const CNumberField kRefreshMinutes(PrefFrameGeneral::kRefreshEdit, kIdsFieldRefreshRate, 1,
                                   kLongestRefreshHours * 60);
const CNumberField kRefreshHours(PrefFrameGeneral::kRefreshEdit, kIdsFieldRefreshRate, 1,
                                 kLongestRefreshHours);
// No age would purge nothing at all (the engine refuses it too); ten years is as good as never.
const CNumberField kPurgeDaysField(PrefFrameGeneral::kPurgeDays, kIdsFieldPurgeDays, 1, 3650);

const CNumberField& RefreshField(IntervalUnit unit)
{
    return unit == IntervalUnit::Hours ? kRefreshHours : kRefreshMinutes;
}

CUtf8String NumberText(int value)
{
    CUtf8String text;
    text.Format("%d", value);
    return text;
}

} // namespace

PrefFrameGeneral::PrefFrameGeneral(const CGeneralSettings& settings)
    : m_copy(settings), m_refreshShown(ShowInterval(settings.nRefreshRate, IntervalChoices::MinutesOrHours))
{
    m_controls.refreshText = NumberText(m_refreshShown.number);
    m_controls.refreshUnit = m_refreshShown.unit;
    // A time-out that is none of the choices shows the first.
    for (int n = 0; n < kTimeoutCount; ++n)
    {
        if (kTimeouts[n].seconds == settings.nDefaultTimeout)
            m_controls.timeoutChoice = n;
    }
    m_controls.notify = settings.bNotifyUponNewArrival;
    m_controls.autoPurge = settings.bAutoPurge;
    m_controls.purgeOlder = settings.bPurgeItemOldThan;
    m_controls.purgeDaysText = NumberText(settings.nPurgeDayToLive);
    m_controls.launchAtLogon = settings.bStartupAtLogon;
    m_controls.startupMode = settings.nStartupMode;
}

std::vector<CUtf8String> PrefFrameGeneral::TimeoutTexts()
{
    std::vector<CUtf8String> texts;
    for (const Timeout& timeout : kTimeouts)
        texts.push_back(LoadResourceString(timeout.text));
    return texts;
}

unsigned PrefFrameGeneral::FindInvalidControl() const
{
    const CNumberField* field = FindInvalidField();
    return field != nullptr ? field->GetControl() : 0;
}

CUtf8String PrefFrameGeneral::DescribeInvalidControl() const
{
    const CNumberField* field = FindInvalidField();
    return field != nullptr ? field->DescribeRange() : CUtf8String();
}

const CNumberField* PrefFrameGeneral::FindInvalidField() const
{
    const CNumberField& refresh = RefreshField(m_controls.refreshUnit);
    if (!refresh.Accepts(m_controls.refreshText))
        return &refresh;
    // The days field can only be edited while purging by age is on; otherwise what it holds is
    // not taken.
    if (m_controls.purgeOlder && !kPurgeDaysField.Accepts(m_controls.purgeDaysText))
        return &kPurgeDaysField;
    return nullptr;
}

CGeneralSettings PrefFrameGeneral::GetSettings() const
{
    CGeneralSettings settings = m_copy;
    // Untouched, the rate stays what was stored, whatever the display made of it.
    int number = 0;
    const bool untouched = ParseWholeNumber(m_controls.refreshText.GetString(), number) &&
                           CIntervalShown{number, m_controls.refreshUnit} == m_refreshShown;
    int minutes = 0;
    if (!untouched && ReadInterval(m_controls.refreshText, m_controls.refreshUnit, minutes))
        settings.nRefreshRate = minutes;
    if (m_controls.timeoutChoice >= 0 && m_controls.timeoutChoice < kTimeoutCount)
        settings.nDefaultTimeout = kTimeouts[m_controls.timeoutChoice].seconds;
    settings.bNotifyUponNewArrival = m_controls.notify;
    settings.bAutoPurge = m_controls.autoPurge;
    settings.bPurgeItemOldThan = m_controls.purgeOlder;
    int days = 0;
    if (kPurgeDaysField.Read(m_controls.purgeDaysText, days))
        settings.nPurgeDayToLive = days;
    settings.bStartupAtLogon = m_controls.launchAtLogon;
    settings.nStartupMode = m_controls.startupMode;
    return settings;
}
