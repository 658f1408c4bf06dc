#pragma once

// Forwarding the browser pane's page by e-mail: the sender's address from the preferences (asked
// for through the Personal page when missing), the recipient from the "Forward to ..." dialog
// (checked before anything is sent), the message built from the page, and the delivery (the
// configured SMTP server, or the recipient's domain and its mail exchangers) on a thread of its
// own, so the window never waits for a mail server. The outcome is told in a message box.

#include "foundation/text/CUtf8String.h"
#include "settings/CConfig.h"
#include "ui/core/frame/CFrameWorkQueue.h"
#include "web/CMailMessage.h"

#include <functional>

class IForwardMailDialogPort;

// The page as the pane shows it.
struct CForwardPage
{
    CUtf8String source;
    CUtf8String title;
    CUtf8String url; // the address bar's text
};

// The message that forwards `page` to `recipient`: the address as a text part and the signature
// as a second one; or, with `attach` (or without an address), one text part of the address (when
// there is one) and the signature, and the page's source attached as UTF-8 "text/html" with a base
// line in front when there is an address.
CMailMessage BuildForwardMessage(const CForwardPage& page, const CUtf8String& recipient, bool attach,
                                 const CPersonalSettings& personal);

class CMailForwarder
{
public:
    using AskPersonalSettings = std::function<void()>;

    CMailForwarder(CFrameWorkQueue::UiCall toUi, AskPersonalSettings askPersonalSettings);

    // UI thread. The recipient is asked for through `dialog`. False when it stopped before sending
    // (no page, no sender, cancelled, invalid recipient, a server field with a bad port); true once
    // the delivery is on its way. A failed delivery is told with its reason.
    bool Forward(const CForwardPage& page, IForwardMailDialogPort& dialog);
    const CUtf8String& GetLastRecipient() const { return m_lastRecipient; }

    // Tests: the SMTP port of every host tried when the server field names none (25 by default), and
    // waiting for the delivery.
    void SetSmtpPort(unsigned short port) { m_smtpPort = port; }
    bool Join(unsigned milliseconds) { return m_work.Join(milliseconds); }

private:
    CFrameWorkQueue m_work;
    AskPersonalSettings m_askPersonalSettings;
    CUtf8String m_lastRecipient;
    unsigned short m_smtpPort;
};
