/*
 * Serves IClipboardPort through wxTheClipboard and keeps m_holdsText, so asking whether text is
 * present while the clipboard is closed needs no round trip to its owner. A GTK "owner-change"
 * signal starts an IsSupportedAsync question whose answer arrives as wxEVT_CLIPBOARD_CHANGED in
 * OnAnswer. Only one question runs at a time; a change during it sets m_askAgain, and another
 * question is asked when the answer comes. Clear and SetUnicodeText set the kept answer directly.
 */
#include "ui/wx/common/CWxClipboardPort.h"

#include "foundation/text/CUtf8String.h"
#include "ui/wx/common/WxText.h"

#include <wx/dataobj.h>

#include <gtk/gtk.h>

namespace
{

GtkClipboard* SystemClipboard()
{
    // GDK_SELECTION_CLIPBOARD is the clipboard of explicit copy and paste, not the primary
    // selection.
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void OwnerChanged(GtkClipboard*, GdkEvent*, gpointer port)
{
    // The user data is the port passed to g_signal_connect; the destructor disconnects the signal
    // through StopWatching.
    static_cast<CWxClipboardPort*>(port)->OnOwnerChanged();
}

} // namespace

CWxClipboardPort::CWxClipboardPort()
{
    Bind(wxEVT_CLIPBOARD_CHANGED, &CWxClipboardPort::OnAnswer, this);
}

CWxClipboardPort::~CWxClipboardPort()
{
    StopWatching();
}

void CWxClipboardPort::StartWatching()
{
    // A nonzero handler id marks an existing connection, so repeated calls connect only once.
    if (m_ownerSignal != 0)
        return;
    m_ownerSignal = g_signal_connect(SystemClipboard(), "owner-change", G_CALLBACK(OwnerChanged), this);
    // The first answer is asked for at once rather than at the next owner change.
    AskLater();
}

void CWxClipboardPort::StopWatching()
{
    if (m_ownerSignal == 0)
        return;
    g_signal_handler_disconnect(SystemClipboard(), m_ownerSignal);
    m_ownerSignal = 0;
}

bool CWxClipboardPort::Open()
{
    m_open = wxTheClipboard->Open();
    return m_open;
}

void CWxClipboardPort::Close()
{
    wxTheClipboard->Close();
    m_open = false;
}

bool CWxClipboardPort::IsFormatAvailable(TextFormat)
{
    // The format is not looked at; with the clipboard open the question is asked now and the kept
    // answer refreshed.
    return m_open ? AskNow() : m_holdsText;
}

bool CWxClipboardPort::AskNow()
{
    // The toolkit waits for the clipboard's owner in a nested event loop, and refuses (with an
    // assertion dialog) a second question asked from within it. The inner question gets the kept
    // answer.
    static bool asking = false;
    if (asking)
        return m_holdsText;
    asking = true;
    // Either Unicode text or plain text counts as text.
    m_holdsText = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
    asking = false;
    return m_holdsText;
}

void CWxClipboardPort::AskLater()
{
    if (m_asking)
    {
        m_askAgain = true;
        return;
    }
    // The answer comes as a clipboard event; the toolkit takes one question at a time.
    m_asking = wxTheClipboard->IsSupportedAsync(this);
    // When the toolkit refuses the question, m_askAgain marks the kept answer as stale, and the
    // next owner change asks again.
    m_askAgain = !m_asking;
}

void CWxClipboardPort::OnOwnerChanged()
{
    AskLater();
}

void CWxClipboardPort::OnAnswer(wxClipboardEvent& event)
{
    m_holdsText = event.SupportsFormat(wxDF_UNICODETEXT) || event.SupportsFormat(wxDF_TEXT);
    m_asking = false;
    if (m_askAgain)
    {
        m_askAgain = false;
        AskLater();
    }
}

bool CWxClipboardPort::GetNarrowText(std::string& out)
{
    std::u16string wide;
    if (!GetUnicodeText(wide))
        return false;
    // The narrow text is the UTF-8 form of the clipboard's Unicode text.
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
    // After clearing, the kept answer says no text without asking the clipboard.
    m_holdsText = false;
    return true;
}

bool CWxClipboardPort::SetUnicodeText(const std::u16string& text)
{
    const bool set = wxTheClipboard->SetData(new wxTextDataObject(ToWx(CUtf8String(text.c_str()))));
    if (set)
        m_holdsText = true;
    return set;
}
