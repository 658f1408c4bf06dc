#pragma once

// What the Download Manager and BitTorrent windows share on the screen: the dialog from the
// program's resources, the modal run, the two-second timer, the transfer context menu, and a
// register of the windows being shown. When the main window closes while one is shown, the shown
// windows end first (innermost first), so that nothing of theirs runs once the frame has shut the
// download manager down.

#include "ui/wx/common/CDialogResource.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

class CXListCtrlView;

class CWxDownloadDialog : public wxDialog
{
public:
    // The download windows being shown, innermost last.
    static const std::vector<CWxDownloadDialog*>& GetShown();
    // Ends every shown window: its timer stops, what its commands left running ends, and its
    // modal run returns.
    static void EndAllShown();

    // Whether the dialog and every control its code looked for came from the resources.
    bool IsLoaded() const { return !m_resource.HasFailed(); }

protected:
    // The dialog from the resources, at its first size (a sizer would shrink it to its minimum).
    CWxDownloadDialog(wxWindow* parent, const char* resourceName, const wxSize& size);
    ~CWxDownloadDialog() override;

    // The window's control of that id; null (reported) when the resources lack it.
    template <typename Control> Control* FindControl(const CControlId& id)
    {
        return m_resource.Find<Control>(id);
    }
    // The handler of the button of that id (reported when the resources lack the button).
    void BindButton(const CControlId& id, const std::function<void(wxCommandEvent&)>& handler);
    // Puts `control` where the resources hold the placeholder of that id.
    void AttachControl(const CControlId& id, wxWindow* control);

    // Widens the window so that the list shows every column whole (translated headings widen
    // their columns); the list is one of this window's.
    void WidenForColumns(const CXListCtrlView* list);

    // Shows the dialog modally and returns its result.
    int RunModal();
    void StartTimer(unsigned milliseconds) { m_timer.Start(static_cast<int>(milliseconds)); }
    void StopTimer() { m_timer.Stop(); }
    void EndIfModal();
    // The transfer context menu at the cursor with the commands greyed; `chosen` gets the command.
    void PopupTransferMenu(const std::vector<unsigned>& greyed,
                           const std::function<void(unsigned command)>& chosen);

    virtual void OnTimerTick() = 0;
    // Before the window ends because the main window closes: what the window's commands left
    // running must end.
    virtual void FinishCommands() = 0;

private:
    void EndForFrameClose();
    // The main window's close while download windows are shown: they end first, and the close is
    // asked for again once their modal runs have returned.
    void OnMainWindowClose(wxCloseEvent& event);

    CDialogResource m_resource;
    wxTimer m_timer;
    wxWindow* m_guarded = nullptr; // the main window whose close this window watches
};
