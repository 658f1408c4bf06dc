#pragma once

// One dialog or page of an XRC file in the program's resources: the file is loaded once per
// process, the window is built from it, and its controls are found by their ids. A missing file,
// window or control is a fault of the resources or of the build, never the user's Cancel: it is
// reported on standard error (naming the window and the control) and kept as the object's error,
// and the dialog then gives a failed result (kDialogFailed).

#include "ui/wx/common/CControlId.h"

#include <wx/window.h>

#include <string>

class wxDialog;
class wxPanel;

class CDialogResource
{
public:
    // What DoModal gives when the dialog cannot be shown for a fault of its resources.
    static constexpr int kDialogFailed = -1;

    // `file` in the resources folder ("subscriptions.xrc", or a full path); `name` of the dialog or
    // page in it ("dialog132"). A page is built by LoadPanel.
    CDialogResource(const char* file, const char* name);
    // Builds the dialog `name` of `file` into `dialog` at once (a fault is reported and kept).
    CDialogResource(const char* file, const char* name, wxDialog& dialog, wxWindow* parent);

    // Builds the page into `parent`; null (reported) when the file or the page is missing.
    wxPanel* LoadPanel(wxWindow* parent);

    // The built window's control with that id and of that kind; null, reported and kept as the
    // error when there is none (null without a report once the window could not be built).
    template <typename Control> Control* Find(const CControlId& id)
    {
        if (m_window == nullptr)
            return nullptr;
        auto* control = dynamic_cast<Control*>(FindWindow(*m_window, id));
        if (control == nullptr)
            ReportMissing(id);
        return control;
    }

    bool HasFailed() const { return !m_error.empty(); }
    // The first fault, empty while there is none.
    const std::string& GetError() const { return m_error; }

    // Loads an XRC file of the resources folder, or one at a full path (a language pack's), once per
    // process; false (reported on standard error) when it is missing or cannot be read.
    static bool LoadFileOnce(const wxString& path);
    static wxString ResourcePath(const char* file);
    // The toolkit id of a control id ("ID" and its number, as the resources name it).
    static int WindowId(const CControlId& id);

private:
    static wxWindow* FindWindow(wxWindow& window, const CControlId& id);
    bool LoadFile();
    void ReportMissing(const CControlId& id);
    void Fail(const std::string& error);

    const char* m_file;
    const char* m_name;
    wxWindow* m_window = nullptr; // the dialog or page once built
    std::string m_error;
};
