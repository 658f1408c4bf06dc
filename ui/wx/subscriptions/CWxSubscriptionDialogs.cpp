#include "ui/wx/subscriptions/CWxSubscriptionDialogs.h"

#include "ui/core/subscriptions/CFrameSubscriptions.h"
#include "ui/wx/browser/CWxBrowserPane.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/subscriptions/CChannelPropDlg.h"
#include "ui/wx/subscriptions/CNewSubscriptionDlg.h"
#include "ui/wx/subscriptions/CNewsWatchDlg.h"
#include "ui/wx/subscriptions/COpenURLDlg.h"
#include "ui/wx/subscriptions/OPMLSubscribe.h"

#include <wx/defs.h>

#include <memory>

namespace
{

struct CInstalled
{
    std::unique_ptr<CWxSubscriptionDialogs> dialogs;
    std::unique_ptr<CFrameSubscriptions> subscriptions;
};

CInstalled& Installed()
{
    static CInstalled installed;
    return installed;
}

} // namespace

bool CWxSubscriptionDialogs::EditChannel(CChannelProperties& channel)
{
    CChannelPropDlg dialog(channel, &m_frame);
    if (dialog.DoModal() != wxID_OK)
        return false;
    channel = dialog.GetChannel();
    return true;
}

bool CWxSubscriptionDialogs::NewSubscription(const std::vector<CUtf8String>& lists,
                                             CNewSubscription& subscription)
{
    CNewSubscriptionDlg dialog(lists, &m_frame);
    if (dialog.DoModal() != wxID_OK)
        return false;
    subscription = dialog.GetSubscription();
    return true;
}

bool CWxSubscriptionDialogs::EditNewsWatch(CNewsWatch& watch)
{
    CNewsWatchDlg dialog(watch, &m_frame);
    if (dialog.DoModal() != wxID_OK)
        return false;
    watch = dialog.GetWatch();
    return true;
}

bool CWxSubscriptionDialogs::OpenUrl(CUtf8String& url)
{
    const CWxBrowserPane* browser = m_frame.GetBrowserPane();
    COpenURLDlg dialog(&m_frame,
                       browser != nullptr ? browser->GetHistory().GetEntries() : std::vector<CUtf8String>());
    if (dialog.DoModal() != wxID_OK)
        return false;
    url = dialog.GetUrl();
    return true;
}

int CWxSubscriptionDialogs::ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption)
{
    OPMLSubscribe dialog(labels, &m_frame, caption);
    return dialog.DoModal() == wxID_OK ? dialog.GetSelectedList() : -1;
}

void CWxSubscriptionDialogs::Install(CMainFrame* frame)
{
    CInstalled& installed = Installed();
    SetSubscriptionDialogsPort(nullptr);
    SetSubscriptionPort(nullptr);
    installed.dialogs.reset(frame != nullptr ? new CWxSubscriptionDialogs(*frame) : nullptr);
    installed.subscriptions.reset(frame != nullptr ? new CFrameSubscriptions(frame->GetCore()) : nullptr);
    SetSubscriptionDialogsPort(installed.dialogs.get());
    SetSubscriptionPort(installed.subscriptions.get());
}
