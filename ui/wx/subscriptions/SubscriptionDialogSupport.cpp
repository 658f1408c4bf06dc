/*
 * Puts an accept check between the OK button and the end of a dialog. The button's handler runs
 * the check and either ends the dialog or shows the refusal and moves the focus.
 */
#include "ui/wx/subscriptions/SubscriptionDialogSupport.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"

#include <wx/button.h>

int ShowCheckedModal(wxDialog& dialog, const std::function<CFormRefusal()>& accept,
                     const std::function<wxWindow*(FormField field)>& field)
{
    bool accepted = false;
    // Bound to wxID_OK only and never skipped, so the dialog's own OK handling, which would end it
    // without the check, does not run.
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            const CFormRefusal refusal = accept();
            accepted = refusal.Accepted();
            if (accepted)
            {
                dialog.EndModal(wxID_OK);
                return;
            }
            // The message is loaded from the string table by the refusal's id, with an empty
            // caption.
            GetMessageBoxPort().Show(LoadResourceString(refusal.message).GetString(), "", kMessageBoxOk);
            if (wxWindow* window = field(refusal.field))
                window->SetFocus();
        },
        wxID_OK);
    if (dialog.ShowModal() != wxID_OK)
        return wxID_CANCEL;
    // If the dialog ended with wxID_OK without the button, `accepted` is still false and the check
    // runs once more on the final fields.
    return accepted || accept().Accepted() ? wxID_OK : wxID_CANCEL;
}
