#include "ui/wx/common/CWxMessageBoxPort.h"

#include "foundation/text/CUtf8String.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/wx/common/WxText.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>

int CWxMessageBoxPort::Show(const char* text, const char* caption, unsigned style)
{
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
    const wxString title = caption != nullptr && *caption != '\0' ? ToWx(caption) : wxString("Quenlark");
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

bool CWxClipboardPort::Open()
{
    return wxTheClipboard->Open();
}

void CWxClipboardPort::Close()
{
    wxTheClipboard->Close();
}

bool CWxClipboardPort::IsFormatAvailable(TextFormat)
{
    // The toolkit waits for the clipboard's owner in a nested event loop, and refuses (with an
    // assertion dialog) a second question asked from within it, as a menu's state update does.
    // The inner question is answered "no".
    static bool asking = false;
    if (asking)
        return false;
    asking = true;
    const bool available =
        wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
    asking = false;
    return available;
}

bool CWxClipboardPort::GetNarrowText(std::string& out)
{
    std::u16string wide;
    if (!GetUnicodeText(wide))
        return false;
    out = CUtf8String(wide.c_str()).GetString();
    return true;
}

bool CWxClipboardPort::GetUnicodeText(std::u16string& out)
{
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    const CUtf8String text = ToUtf8(data.GetText());
    out = text.GetWide();
    return true;
}

bool CWxClipboardPort::Clear()
{
    wxTheClipboard->Clear();
    return true;
}

bool CWxClipboardPort::SetUnicodeText(const std::u16string& text)
{
    return wxTheClipboard->SetData(new wxTextDataObject(ToWx(CUtf8String(text.c_str()))));
}
