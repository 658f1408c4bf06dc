/*
 * Builds a forwarding message from the browser pane's page and sends it from a worker job,
 * reporting the outcome back on the UI thread. BuildForwardMessage depends only on its arguments.
 * Forward gathers sender, recipient and server on the UI thread, then posts a job that holds
 * copies of the message, server and port, and whose follow-up shows the result. The last accepted
 * recipient is offered again the next time.
 */
#include "ui/core/browser/CMailForwarder.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/StringTable.h"
#include "ui/core/browser/IForwardMailDialogPort.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/ProductSite.h"
#include "web/CSocketSmtpConnection.h"
#include "web/MailDelivery.h"

#include <string>

namespace
{

// With its extension a mail client opens the attachment as the page it is.
constexpr const char* kAttachmentName = "Quenlark Feed Forward.html";

std::string Signature()
{
    return std::string("_________________________________\r\n"
                       "Quenlark keeps your podcasts and news feeds in one place.\r\n"
                       "Quenlark follows video blogs too, and fetches their videos for you.\r\n") +
           GetProductHost().GetString() + "/\r\n";
}

// The page's directory: the URL cut after its last "/" (the whole URL when the only "/" is the
// first character or there is none).
std::string BaseOf(const std::string& url)
{
    const std::size_t slash = url.rfind('/');
    return slash == std::string::npos || slash == 0 ? url : url.substr(0, slash + 1);
}

// When `detail` is given it follows two line breaks; the reason for a failed delivery arrives this
// way.
void Tell(unsigned id, const std::string& detail = std::string())
{
    std::string text = LoadResourceString(id).GetString();
    if (!detail.empty())
        text += "\n\n" + detail;
    GetMessageBoxPort().Show(text.c_str(), "", kMessageBoxIconInformation);
}

} // namespace

CMailMessage BuildForwardMessage(const CForwardPage& page, const CUtf8String& recipient, bool attach,
                                 const CPersonalSettings& personal)
{
    CMailMessage message;
    message.SetSender(personal.strEmailAdress.GetString());
    if (!personal.strEmailName.IsEmpty())
        message.SetSenderName(personal.strEmailName.GetString());
    message.AddRecipient(recipient.GetString());
    message.SetSubject(std::string("FWD: ") + page.title.GetString());
    const std::string url = page.url.GetString();
    // Without `attach`, a non-empty address and the signature become two text parts; an empty
    // address falls through to the attachment form even when `attach` is false.
    if (!attach && !url.empty())
    {
        message.AddText(url);
        message.AddText(Signature());
        return message;
    }
    // The address stays readable in the text, whatever the client does with the attachment.
    message.AddText(url.empty() ? Signature() : url + "\r\n\r\n" + Signature());
    std::string html;
    if (!url.empty())
        html = "<base href=\"" + BaseOf(StripLineBreaks(url)) + "\">\r\n";
    html += page.source.GetString();
    // The source comes as UTF-8 whatever the page declared; the part says so, which a reader
    // trusts before the page's own declaration.
    message.AttachRaw(html, kAttachmentName, "text/html; charset=UTF-8");
    return message;
}

CMailForwarder::CMailForwarder(CFrameWorkQueue::UiCall toUi, AskPersonalSettings askPersonalSettings)
    : m_work(std::move(toUi)), m_askPersonalSettings(std::move(askPersonalSettings)),
      m_smtpPort(CCurlSmtpSender::kSmtpPort)
{
}

bool CMailForwarder::Forward(const CForwardPage& page, IForwardMailDialogPort& dialog)
{
    CConfig* config = GetConfig();
    if (page.source.IsEmpty() || config == nullptr)
        return false;
    // The callback is tried only when no sender is set; the settings are read again after it,
    // since it may have filled them in.
    if (config->GetPersonalSettings().strEmailAdress.IsEmpty() && m_askPersonalSettings)
        m_askPersonalSettings();
    const CPersonalSettings personal = config->GetPersonalSettings();
    if (personal.strEmailAdress.IsEmpty())
        return false;
    // The dialog starts from the last accepted recipient, with attaching on; it may change both.
    CUtf8String recipient = m_lastRecipient;
    bool attach = true;
    if (!dialog.Run(recipient, attach))
        return false;
    if (!IsValidMailAddress(recipient.GetString()))
    {
        Tell(kIdsInvalidEmail);
        return false;
    }
    // Remembered only once it passed the check, so a rejected address is never offered again.
    m_lastRecipient = recipient;
    const CMailMessage message = BuildForwardMessage(page, recipient, attach, personal);
    const std::string field = StripLineBreaks(personal.strServerSMTP.GetString());
    std::string server;
    // `port` starts at the default, which SplitMailServer may replace with one named in the field;
    // a rejected field is shown back to the user.
    unsigned short port = m_smtpPort;
    if (!SplitMailServer(field, m_smtpPort, server, port))
    {
        GetMessageBoxPort().Show(FormatResourceString(kIdsMailServerInvalid, field.c_str()).GetString(), "",
                                 kMessageBoxIconInformation);
        return false;
    }
    // The job holds its own copies and does not read this object after posting.
    return m_work.Post([message, server, port]() -> CFrameWorkQueue::FollowUp {
        CSocketSmtpConnection probe(port);
        CCurlSmtpSender sender(port);
        std::string failure;
        const bool sent = DeliverMail(message, server, probe, sender, &failure);
        // A named server and its port lead the reason, as "host:25: reason"; an empty server adds
        // no prefix.
        if (!sent && !server.empty())
            failure = server + ":" + std::to_string(port) + ": " + failure;
        // Runs on the UI thread; only a failure carries a reason.
        return
            [sent, failure]() { Tell(sent ? kIdsMailSent : kIdsMailFailed, sent ? std::string() : failure); };
    });
}
