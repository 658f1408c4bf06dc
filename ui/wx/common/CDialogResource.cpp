/*
 * Loads XRC files into the toolkit's single resource set, once per path, and builds dialogs or
 * panels from them, after which controls are looked up by their "ID" and number names. Every fault
 * goes through Fail, which prints it on standard error and keeps only the first one as the
 * object's error.
 */
#include "ui/wx/common/CDialogResource.h"

#include "ui/wx/common/ProgramResources.h"

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <set>

CDialogResource::CDialogResource(const char* file, const char* name) : m_file(file), m_name(name) {}

CDialogResource::CDialogResource(const char* file, const char* name, wxDialog& dialog, wxWindow* parent)
    : m_file(file), m_name(name)
{
    // When the file fails, m_window stays null, so later Find calls return null without further
    // reports.
    if (!LoadFile())
        return;
    if (!wxXmlResource::Get()->LoadDialog(&dialog, parent, m_name))
        Fail(std::string("the dialog ") + m_name + " is missing from " + m_file);
    else
        m_window = &dialog;
}

wxString CDialogResource::ResourcePath(const char* file)
{
    const wxString path = wxString::FromUTF8(file);
    // A relative name is taken under the resources folder, for example "subscriptions.xrc" becomes
    // the folder, a slash, then "subscriptions.xrc".
    return wxFileName(path).IsAbsolute() ? path : GetResourcesFolder() + "/" + path;
}

bool CDialogResource::LoadFile()
{
    if (LoadFileOnce(ResourcePath(m_file)))
        return true;
    Fail(std::string("the resource file ") + m_file + " cannot be loaded");
    return false;
}

bool CDialogResource::LoadFileOnce(const wxString& path)
{
    // Loaded twice, the resources would hold every dialog twice. Windows are built on the UI
    // thread only.
    static std::set<wxString> loaded;
    static bool handlersAdded = false;
    // A path already loaded succeeds at once without reading the file again.
    if (loaded.count(path) != 0)
        return true;
    if (!handlersAdded)
    {
        // The handlers are added once, before the first Load, so that XRC can build controls of
        // each kind.
        wxXmlResource::Get()->InitAllHandlers();
        handlersAdded = true;
    }
    // The path is recorded only after a successful load, so a file that failed is tried again on
    // the next call.
    if (!wxFileName::FileExists(path) || !wxXmlResource::Get()->Load(path))
    {
        std::fprintf(stderr, "Quenlark: the resource file %s cannot be loaded.\n", path.utf8_str().data());
        return false;
    }
    loaded.insert(path);
    return true;
}

int CDialogResource::WindowId(const CControlId& id)
{
    // For example number 1001 gives the name "ID1001", and GetXRCID maps that name to the same
    // integer on every call.
    return wxXmlResource::GetXRCID(wxString::Format("ID%u", id.number));
}

wxWindow* CDialogResource::FindWindow(wxWindow& window, const CControlId& id)
{
    return window.FindWindow(WindowId(id));
}

wxPanel* CDialogResource::LoadPanel(wxWindow* parent)
{
    if (!LoadFile())
        return nullptr;
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(parent, m_name);
    if (panel == nullptr)
        Fail(std::string("the page ") + m_name + " is missing from " + m_file);
    m_window = panel;
    return panel;
}

void CDialogResource::ReportMissing(const CControlId& id)
{
    Fail(std::string("the dialog ") + m_name + " of " + m_file + " has no control " + id.name + " (ID" +
         std::to_string(id.number) + ") of the kind its code needs");
}

void CDialogResource::Fail(const std::string& error)
{
    std::fprintf(stderr, "Quenlark: %s.\n", error.c_str());
    // Later faults are printed but not kept.
    if (m_error.empty())
        m_error = error;
}
