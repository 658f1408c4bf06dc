#pragma once

// The clipboard of the engine and the frame's decisions, kept by the toolkit.
//
// Asking the X server what the clipboard holds takes round trips to its owner and a nested event
// loop, too dear for the menus' and tool bars' state updates, which run on every idle event. So
// whether text is on the clipboard is kept here: answered from the clipboard when it is open (a
// paste reads it then anyway), from the kept answer otherwise. The kept answer is asked again,
// without waiting, whenever the clipboard's owner changes (`StartWatching`), and follows what this
// program puts on the clipboard itself.

#include "foundation/desktop/IClipboardPort.h"

#include <wx/clipbrd.h>
#include <wx/event.h>

class CWxClipboardPort final : public wxEvtHandler, public IClipboardPort
{
public:
    CWxClipboardPort();
    ~CWxClipboardPort() override;
    CWxClipboardPort(const CWxClipboardPort&) = delete;
    CWxClipboardPort& operator=(const CWxClipboardPort&) = delete;

    // Follows the clipboard's owner from now on (the toolkit must be running) and asks what it holds.
    void StartWatching();
    void StopWatching();

    bool Open() override;
    void Close() override;
    bool IsFormatAvailable(TextFormat format) override;
    bool GetNarrowText(std::string& out) override;
    bool GetUnicodeText(std::u16string& out) override;
    bool Clear() override;
    bool SetUnicodeText(const std::u16string& text) override;

    // The clipboard's owner changed: what it holds is asked again, without waiting.
    void OnOwnerChanged();

private:
    bool AskNow();
    void AskLater();
    void OnAnswer(wxClipboardEvent& event);

    bool m_open = false;
    // The kept answer, and whether it is still asked for (and asked again once it comes).
    bool m_holdsText = false;
    bool m_asking = false;
    bool m_askAgain = false;
    unsigned long m_ownerSignal = 0;
};
