/*
 * Moves the general page's values between PrefFrameGeneral::Controls and its controls.
 * InitControls fills the controls, TakeControls reads them back into the same struct, and
 * UpdateControls enables the purge-days field as the page decides.
 */
#include "ui/wx/preferences/CWxPrefFrameGeneral.h"

#include "ui/wx/preferences/PrefControls.h"

void CWxPrefFrameGeneral::InitControls()
{
    const PrefFrameGeneral::Controls& values = m_page.GetControls();
    SetText(Control<wxTextCtrl>(PrefFrameGeneral::kRefreshEdit), values.refreshText);
    // The unit choice lists Minutes, then Hours, and the stored unit is used as the index, so
    // IntervalUnit values must match those positions.
    FillChoice(Control<wxChoice>(PrefFrameGeneral::kRefreshUnit),
               {IntervalUnitText(IntervalUnit::Minutes), IntervalUnitText(IntervalUnit::Hours)},
               static_cast<int>(values.refreshUnit));
    FillChoice(Control<wxChoice>(PrefFrameGeneral::kTimeoutChoice), PrefFrameGeneral::TimeoutTexts(),
               values.timeoutChoice);
    SetRadio(
        Control<wxRadioButton>(values.notify ? PrefFrameGeneral::kNotifyYes : PrefFrameGeneral::kNotifyNo));
    SetCheck(Control<wxCheckBox>(PrefFrameGeneral::kAutoPurge), values.autoPurge);
    SetCheck(Control<wxCheckBox>(PrefFrameGeneral::kPurgeOlder), values.purgeOlder);
    SetText(Control<wxTextCtrl>(PrefFrameGeneral::kPurgeDays), values.purgeDaysText);
    SetCheck(Control<wxCheckBox>(PrefFrameGeneral::kLaunchAtLogon), values.launchAtLogon);
    // A startup mode other than 0 or 1 selects neither window button.
    if (values.startupMode == 0 || values.startupMode == 1)
        SetRadio(Control<wxRadioButton>(values.startupMode == 0 ? PrefFrameGeneral::kNormalWindow
                                                                : PrefFrameGeneral::kMinimizedWindow));
}

void CWxPrefFrameGeneral::TakeControls()
{
    PrefFrameGeneral::Controls& values = m_page.GetControls();
    TakeText(Control<wxTextCtrl>(PrefFrameGeneral::kRefreshEdit), values.refreshText);
    // The enum is passed through an int because TakeChoice works on an int index.
    int unit = static_cast<int>(values.refreshUnit);
    TakeChoice(Control<wxChoice>(PrefFrameGeneral::kRefreshUnit), unit);
    values.refreshUnit = static_cast<IntervalUnit>(unit);
    TakeChoice(Control<wxChoice>(PrefFrameGeneral::kTimeoutChoice), values.timeoutChoice);
    TakeCheck(Control<wxRadioButton>(PrefFrameGeneral::kNotifyYes), values.notify);
    TakeCheck(Control<wxCheckBox>(PrefFrameGeneral::kAutoPurge), values.autoPurge);
    TakeCheck(Control<wxCheckBox>(PrefFrameGeneral::kPurgeOlder), values.purgeOlder);
    TakeText(Control<wxTextCtrl>(PrefFrameGeneral::kPurgeDays), values.purgeDaysText);
    TakeCheck(Control<wxCheckBox>(PrefFrameGeneral::kLaunchAtLogon), values.launchAtLogon);
    // The startup mode is the value paired with the selected button: 0 for a normal window, 1 for
    // a minimized one.
    TakeRadioValue({{Control<wxRadioButton>(PrefFrameGeneral::kNormalWindow), 0},
                    {Control<wxRadioButton>(PrefFrameGeneral::kMinimizedWindow), 1}},
                   values.startupMode);
}

void CWxPrefFrameGeneral::UpdateControls()
{
    Enable(Control<wxTextCtrl>(PrefFrameGeneral::kPurgeDays), m_page.IsPurgeDaysEnabled());
}
