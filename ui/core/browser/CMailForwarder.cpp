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

constexpr const char* kAttachmentName = "Quenlark Feed Forward";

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

void Tell(unsigned id)
{
    GetMessageBoxPort().Show(LoadResourceString(id).GetString(), "", kMessageBoxIconInformation);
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
    if (!attach && !url.empty())
    {
        message.AddText(url);
        message.AddText(Signature());
        return message;
    }
    message.AddText(Signature());
    std::string html;
    if (!url.empty())
        html = "<base href=\"" + BaseOf(StripLineBreaks(url)) + "\">\r\n";
    html += page.source.GetString();
    message.AttachRaw(html, kAttachmentName, "text/html");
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
    if (config->GetPersonalSettings().strEmailAdress.IsEmpty() && m_askPersonalSettings)
        m_askPersonalSettings();
    const CPersonalSettings personal = config->GetPersonalSettings();
    if (personal.strEmailAdress.IsEmpty())
        return false;
    CUtf8String recipient = m_lastRecipient;
    bool attach = true;
    if (!dialog.Run(recipient, attach))
        return false;
    if (!IsValidMailAddress(recipient.GetString()))
    {
        Tell(kIdsInvalidEmail);
        return false;
    }
    m_lastRecipient = recipient;
    const CMailMessage message = BuildForwardMessage(page, recipient, attach, personal);
    const std::string server = StripLineBreaks(personal.strServerSMTP.GetString());
    const unsigned short port = m_smtpPort;
    return m_work.Post([message, server, port]() -> CFrameWorkQueue::FollowUp {
        CSocketSmtpConnection probe(port);
        CCurlSmtpSender sender(port);
        const bool sent = DeliverMail(message, server, probe, sender);
        return [sent]() { Tell(sent ? kIdsMailSent : kIdsMailFailed); };
    });
}
