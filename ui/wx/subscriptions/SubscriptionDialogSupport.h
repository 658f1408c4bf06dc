#pragma once

// What the subscription dialogs share: their resources ("subscriptions.xrc", dialogs named
// "dialog" and the resource number, controls "ID" and the control number) and an OK button that
// closes the dialog only when its check accepts the fields.

#include "ui/core/subscriptions/SubscriptionForms.h"

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

#include <functional>

// Loads the dialog resource into `dialog`; false when the resources or the dialog are missing.
bool LoadSubscriptionDialog(wxDialog& dialog, wxWindow* parent, const char* name);

// The control of that number in the dialog, or null.
template <typename Control> Control* FindControl(wxDialog& dialog, int number)
{
    return dynamic_cast<Control*>(
        dialog.FindWindow(wxXmlResource::GetXRCID(wxString::Format("ID%d", number))));
}

// Shows the dialog modally. OK runs `accept`: a refusal's message is shown (a plain message box)
// and the focus goes to the control `field` names, the dialog staying open; an acceptance ends the
// dialog with wxID_OK. A dialog ended with wxID_OK by other means is checked once more and counts as
// cancelled when refused. wxID_OK or wxID_CANCEL.
int ShowCheckedModal(wxDialog& dialog, const std::function<CFormRefusal()>& accept,
                     const std::function<wxWindow*(FormField field)>& field);
