/*
 * Finds the resources folder under the application folder, loads the XRC menu and dialog files,
 * and cuts horizontal PNG strips into square images.
 */
#include "ui/wx/common/ProgramResources.h"

#include "foundation/desktop/DesktopUtilities.h"
#include "ui/wx/common/CDialogResource.h"
#include "ui/wx/common/WxText.h"

#include <wx/filename.h>
#include <wx/image.h>

namespace
{

wxString StripPath(const wxString& strip)
{
    return wxFileName(GetResourcesFolder() + "/images", strip + ".png").GetFullPath();
}

} // namespace

wxString GetResourcesFolder()
{
    return ToWx(GetAppFolder()) + "/resources";
}

bool LoadProgramResources()
{
    // The image handlers must be registered before any PNG strip can be decoded.
    wxInitAllImageHandlers();
    bool loaded = true;
    for (const char* file : {"menus.xrc", "dialogs.xrc"})
        loaded = CDialogResource::LoadFileOnce(CDialogResource::ResourcePath(file)) && loaded;
    return loaded;
}

wxImageList* CreateStripImageList(const wxString& strip, int size)
{
    auto* list = new wxImageList(size, size, true);
    wxImage image;
    if (!image.LoadFile(StripPath(strip), wxBITMAP_TYPE_PNG))
        return list;
    // Only whole squares are taken: a 40-pixel strip at size 16 gives two images, and its last 8
    // pixels are dropped.
    for (int x = 0; x + size <= image.GetWidth(); x += size)
        list->Add(wxBitmap(image.GetSubImage(wxRect(x, 0, size, size))));
    return list;
}

wxBitmap LoadStripImage(const wxString& strip, int index, int size)
{
    wxImage image;
    if (!image.LoadFile(StripPath(strip), wxBITMAP_TYPE_PNG) || (index + 1) * size > image.GetWidth())
        return wxBitmap();
    return wxBitmap(image.GetSubImage(wxRect(index * size, 0, size, size)));
}
