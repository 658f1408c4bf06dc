/*
 * Moves the download page's values between PrefFrameDownload::Controls and the page's controls.
 * InitControls writes each value into its control, and TakeControls reads them back into the same
 * struct. UpdateControls enables the interval choice and each timer's check and time picker as the
 * page decides. Each radio pair is stored as one flag, with true meaning the Automatic or
 * Run-every button.
 */
#include "ui/wx/preferences/CWxPrefFrameDownload.h"

#include "ui/wx/preferences/PrefControls.h"

#include <wx/timectrl.h>

void CWxPrefFrameDownload::InitControls()
{
    const PrefFrameDownload::Controls& values = m_page.GetControls();
    SetRadio(Control<wxRadioButton>(values.autoDownload ? PrefFrameDownload::kAutomatic
                                                        : PrefFrameDownload::kManual));
    SetText(Control<wxTextCtrl>(PrefFrameDownload::kFreeSpaceEdit), values.freeSpaceText);
    FillChoice(Control<wxChoice>(PrefFrameDownload::kScanThreads), PrefFrameDownload::ScanThreadTexts(),
               values.scanThreadsChoice);
    FillChoice(Control<wxChoice>(PrefFrameDownload::kDownloadThreads),
               PrefFrameDownload::DownloadThreadTexts(), values.downloadThreadsChoice);
    SetRadio(Control<wxRadioButton>(values.intervalScheduler ? PrefFrameDownload::kRunEvery
                                                             : PrefFrameDownload::kRunAt));
    FillChoice(Control<wxChoice>(PrefFrameDownload::kIntervalChoice), PrefFrameDownload::IntervalTexts(),
               values.intervalChoice);
    // Each timer has one check and one time picker, at the same index in both control tables.
    for (int timer = 0; timer < PrefFrameDownload::kTimerCount; ++timer)
    {
        SetCheck(Control<wxCheckBox>(PrefFrameDownload::kTimerChecks[timer]), values.timerEnabled[timer]);
        if (auto* picker = Control<wxTimePickerCtrl>(PrefFrameDownload::kTimerPickers[timer]))
            picker->SetTime(values.timerHour[timer], values.timerMinute[timer], 0);
    }
}

void CWxPrefFrameDownload::TakeControls()
{
    PrefFrameDownload::Controls& values = m_page.GetControls();
    // The flag is read from the Automatic button alone, the same button InitControls picks when
    // the flag is true.
    TakeCheck(Control<wxRadioButton>(PrefFrameDownload::kAutomatic), values.autoDownload);
    TakeText(Control<wxTextCtrl>(PrefFrameDownload::kFreeSpaceEdit), values.freeSpaceText);
    TakeChoice(Control<wxChoice>(PrefFrameDownload::kScanThreads), values.scanThreadsChoice);
    TakeChoice(Control<wxChoice>(PrefFrameDownload::kDownloadThreads), values.downloadThreadsChoice);
    TakeCheck(Control<wxRadioButton>(PrefFrameDownload::kRunEvery), values.intervalScheduler);
    TakeChoice(Control<wxChoice>(PrefFrameDownload::kIntervalChoice), values.intervalChoice);
    for (int timer = 0; timer < PrefFrameDownload::kTimerCount; ++timer)
    {
        TakeCheck(Control<wxCheckBox>(PrefFrameDownload::kTimerChecks[timer]), values.timerEnabled[timer]);
        // Seconds are read into a local and dropped; a missing picker leaves the stored hour and
        // minute unchanged.
        int second = 0;
        if (const auto* picker = Control<wxTimePickerCtrl>(PrefFrameDownload::kTimerPickers[timer]))
            picker->GetTime(&values.timerHour[timer], &values.timerMinute[timer], &second);
    }
}

void CWxPrefFrameDownload::UpdateControls()
{
    Enable(Control<wxChoice>(PrefFrameDownload::kIntervalChoice), m_page.IsIntervalEnabled());
    for (int timer = 0; timer < PrefFrameDownload::kTimerCount; ++timer)
    {
        // All timer checks share one enabled state, while each picker has its own, by timer index.
        Enable(Control<wxCheckBox>(PrefFrameDownload::kTimerChecks[timer]), m_page.IsTimerCheckEnabled());
        Enable(Control<wxTimePickerCtrl>(PrefFrameDownload::kTimerPickers[timer]),
               m_page.IsTimePickerEnabled(timer));
    }
}
