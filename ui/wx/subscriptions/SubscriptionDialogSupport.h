#pragma once

// What the subscription dialogs share: their resource file and an OK button that closes the
// dialog only when its check accepts the fields.

#include "ui/core/subscriptions/SubscriptionForms.h"
#include "ui/wx/common/CDialogResource.h"

#include <wx/dialog.h>

#include <functional>

inline constexpr const char* kSubscriptionResources = "subscriptions.xrc";

// Shows the dialog modally. OK runs `accept`: a refusal's message is shown (a plain message box)
// and the focus goes to the control `field` names, the dialog staying open; an acceptance ends the
// dialog with wxID_OK. A dialog ended with wxID_OK by other means is checked once more and counts as
// cancelled when refused. wxID_OK or wxID_CANCEL.
int ShowCheckedModal(wxDialog& dialog, const std::function<CFormRefusal()>& accept,
                     const std::function<wxWindow*(FormField field)>& field);
