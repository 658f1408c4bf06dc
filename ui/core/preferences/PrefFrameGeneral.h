#pragma once

// The General page of the Preferences sheet: refresh rate, fetch time-out, the new-arrival notice,
// purging, and how the program starts.

#include "settings/CConfig.h"
#include "ui/core/common/IntervalDisplay.h"
#include "ui/core/preferences/CNumberField.h"
#include "ui/core/preferences/CPrefPage.h"

#include <vector>

class PrefFrameGeneral final : public CPrefPage
{
public:
    static constexpr unsigned kTimeoutChoice = 1041;
    static constexpr unsigned kRefreshUnit = 1042;
    static constexpr unsigned kRefreshEdit = 1043;
    static constexpr unsigned kPurgeOlder = 1032;
    static constexpr unsigned kAutoPurge = 1033;
    static constexpr unsigned kPurgeDays = 1035;
    static constexpr unsigned kLaunchAtLogon = 1038;
    static constexpr unsigned kNormalWindow = 1039;
    static constexpr unsigned kMinimizedWindow = 1040;
    static constexpr unsigned kNotifyYes = 1051;
    static constexpr unsigned kNotifyNo = 1052;

    // What the controls show; the window puts the user's changes back here.
    struct Controls
    {
        CUtf8String refreshText;
        IntervalUnit refreshUnit = IntervalUnit::Minutes; // "minute" or "hour"
        int timeoutChoice = 0;                            // index into TimeoutTexts()
        bool notify = false;
        bool autoPurge = false;
        bool purgeOlder = false;
        CUtf8String purgeDaysText;
        bool launchAtLogon = false;
        int startupMode = 0; // 0 normal window, 1 minimised to the tray
    };

    explicit PrefFrameGeneral(const CGeneralSettings& settings);

    // "5 sec.", "15 sec.", "30 sec.", "1 min.", "5 min.".
    static std::vector<CUtf8String> TimeoutTexts();

    Controls& GetControls() { return m_controls; }
    const Controls& GetControls() const { return m_controls; }
    bool IsPurgeDaysEnabled() const { return m_controls.purgeOlder; }

    // The refresh rate takes 1 to 168 hours (in minutes up to as many), the purge age (while purging
    // by age) 1 to 3650 days.
    unsigned FindInvalidControl() const override;
    CUtf8String DescribeInvalidControl() const override;
    // The section as the page leaves it; only meaningful while FindInvalidControl is 0.
    CGeneralSettings GetSettings() const;

private:
    const CNumberField* FindInvalidField() const;

    CGeneralSettings m_copy;
    CIntervalShown m_refreshShown; // what the refresh controls showed at first
    Controls m_controls;
};
