/*
 * Translates the program's message-box style bits into a wxMessageBox call, then maps the button
 * pressed back to the program's result codes.
 */
#include "ui/wx/common/CWxMessageBoxPort.h"

#include "ui/core/common/MessageBoxStyles.h"
#include "ui/wx/common/WxText.h"

#include <wx/msgdlg.h>

int CWxMessageBoxPort::Show(const char* text, const char* caption, unsigned style)
{
    // Only the yes/no button set is recognised; any other button bits give a single OK button.
    long wxStyle = (style & kMessageBoxButtonMask) == kMessageBoxYesNo ? wxYES_NO : wxOK;
    switch (style & kMessageBoxIconMask)
    {
    case kMessageBoxIconError:
        wxStyle |= wxICON_ERROR;
        break;
    case kMessageBoxIconQuestion:
        wxStyle |= wxICON_QUESTION;
        break;
    case kMessageBoxIconWarning:
        wxStyle |= wxICON_WARNING;
        break;
    case kMessageBoxIconInformation:
        wxStyle |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    // A null or empty caption falls back to a fixed title.
    const wxString title = caption != nullptr && *caption != '\0' ? ToWx(caption) : wxString("Quenlark");
    // A hidden parent is passed as null, so the box is shown without one.
    wxWindow* parent = m_parent != nullptr && m_parent->IsShown() ? m_parent : nullptr;
    switch (wxMessageBox(ToWx(text), title, wxStyle, parent))
    {
    case wxYES:
        return kMessageBoxResultYes;
    case wxNO:
        return kMessageBoxResultNo;
    case wxCANCEL:
        return kMessageBoxResultCancel;
    default:
        return kMessageBoxResultOk;
    }
}
