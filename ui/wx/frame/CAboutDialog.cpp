/*
 * Loads the About box from the XRC resources, fills in its version text and program icon, sizes it
 * to its content and shows it modally. If the dialog resource fails to load, nothing is shown.
 */
#include "ui/wx/frame/CAboutDialog.h"

#include "settings/StringTable.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "web/CVersion.h"

#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

void ShowAboutDialog(wxWindow* parent)
{
    wxDialog dialog;
    if (!wxXmlResource::Get()->LoadDialog(&dialog, parent, "dialog100"))
        return;
    // Each control is looked up by name and skipped when absent, so a resource without the version
    // text or icon still opens.
    if (auto* version = XRCCTRL(dialog, "ID_ABOUT_VERSION", wxStaticText))
        version->SetLabel(ToWx(FormatResourceString(kIdsAboutVersion, CUtf8String(CVersion::kBuiltInText))));
    if (auto* icon = XRCCTRL(dialog, "ID_ABOUT_ICON", wxStaticBitmap))
        icon->SetBitmap(LoadStripImage("program", 0));
    dialog.Fit();
    dialog.CentreOnParent();
    dialog.ShowModal();
}
