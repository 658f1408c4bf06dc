/*
 * Adapts each port request to one dialog class. Each method builds the dialog on m_parent with the
 * caller's values, runs it modally, and copies the result back only on wxID_OK, so a cancelled or
 * failed dialog leaves the caller's value untouched and returns false. ChooseList returns an index
 * instead, -1 for anything but OK.
 */
#include "ui/wx/subscriptions/CWxSubscriptionDialogs.h"

#include "ui/core/browser/CAddressHistory.h"
#include "ui/wx/subscriptions/CChannelPropDlg.h"
#include "ui/wx/subscriptions/CNewSubscriptionDlg.h"
#include "ui/wx/subscriptions/CNewsWatchDlg.h"
#include "ui/wx/subscriptions/COpenURLDlg.h"
#include "ui/wx/subscriptions/OPMLSubscribe.h"

#include <wx/defs.h>

bool CWxSubscriptionDialogs::EditChannel(CChannelProperties& channel)
{
    CChannelPropDlg dialog(channel, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    channel = dialog.GetChannel();
    return true;
}

bool CWxSubscriptionDialogs::NewSubscription(const std::vector<CUtf8String>& lists,
                                             CNewSubscription& subscription)
{
    CNewSubscriptionDlg dialog(lists, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    subscription = dialog.GetSubscription();
    return true;
}

bool CWxSubscriptionDialogs::EditNewsWatch(CNewsWatch& watch)
{
    CNewsWatchDlg dialog(watch, m_parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    watch = dialog.GetWatch();
    return true;
}

bool CWxSubscriptionDialogs::OpenUrl(CUtf8String& url)
{
    // Without a history the dialog gets an empty list; the entries are copied into the dialog when
    // it is built.
    COpenURLDlg dialog(m_parent, m_history != nullptr ? m_history->GetEntries() : std::vector<CUtf8String>());
    if (dialog.DoModal() != wxID_OK)
        return false;
    url = dialog.GetUrl();
    return true;
}

int CWxSubscriptionDialogs::ChooseList(const std::vector<CUtf8String>& labels, const CUtf8String& caption)
{
    OPMLSubscribe dialog(labels, m_parent, caption);
    // Cancel and kDialogFailed both give -1, as does OK with no lists to choose from, because
    // GetSelectedList is -1 then.
    return dialog.DoModal() == wxID_OK ? dialog.GetSelectedList() : -1;
}
