/*
 * Loads "opml.xrc" from the resources folder once per process and then loads named dialogs from
 * it. A failed load leaves the flag false, so the next call tries the file again.
 */
#include "ui/wx/opml/OpmlDialogPorts.h"

#include "ui/wx/common/ProgramResources.h"

#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

namespace
{

constexpr const char* kResourceFile = "opml.xrc";

} // namespace

bool LoadOpmlDialog(wxDialog& dialog, wxWindow* parent, const char* name)
{
    static bool loaded = false;
    if (!loaded)
    {
        const wxString path = GetResourcesFolder() + "/" + kResourceFile;
        loaded = wxFileName::FileExists(path) && wxXmlResource::Get()->Load(path);
    }
    return loaded && wxXmlResource::Get()->LoadDialog(&dialog, parent, name);
}
