/*
 * Loads subscription dialogs from subscriptions.xrc and gives them an OK button that checks the
 * form before the dialog closes. The resource file joins the global XRC set on the first
 * successful load. BindCheckedOk keeps the dialog open on a refusal, shows its message and moves
 * the focus to the refused field.
 */
#include "ui/wx/SubscriptionDialogSupport.h"

#include "foundation/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/MessageBoxStyles.h"
#include "ui/wx/ProgramResources.h"

#include <wx/button.h>
#include <wx/filename.h>

namespace
{
constexpr const char* kResourceFile = "subscriptions.xrc";
}

bool LoadSubscriptionDialog(wxDialog& dialog, wxWindow* parent, const char* name)
{
    // A failed load is not remembered, so it is retried on the next call.
    static bool loaded = false;
    if (!loaded)
    {
        const wxString path = GetResourcesFolder() + "/" + kResourceFile;
        loaded = wxFileName::FileExists(path) && wxXmlResource::Get()->Load(path);
    }
    // False both when the file could not be loaded and when it holds no dialog of that name.
    return loaded && wxXmlResource::Get()->LoadDialog(&dialog, parent, name);
}

void BindCheckedOk(wxDialog& dialog, std::function<CFormRefusal()> accept,
                   std::function<wxWindow*(FormField field)> field)
{
    dialog.Bind(
        wxEVT_BUTTON,
        [&dialog, accept = std::move(accept), field = std::move(field)](wxCommandEvent&) {
            const CFormRefusal refusal = accept();
            if (refusal.Accepted())
            {
                dialog.EndModal(wxID_OK);
                return;
            }
            GetMessageBoxPort().Show(LoadResourceString(refusal.message).GetString(), "", kMessageBoxOk);
            // The field lookup may give null, for example for a refusal that names no control; the
            // focus then stays where it was.
            if (wxWindow* window = field(refusal.field))
                window->SetFocus();
        },
        wxID_OK);
}
