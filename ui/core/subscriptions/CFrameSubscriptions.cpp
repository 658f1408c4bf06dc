#include "ui/core/subscriptions/CFrameSubscriptions.h"

#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

int CFrameSubscriptions::ChooseList(const std::vector<CUtf8String>& labels)
{
    if (labels.empty())
        return -1;
    const int index =
        GetSubscriptionDialogs(m_frame.GetServices().subscriptionDialogs).ChooseList(labels, CUtf8String());
    return index >= 0 && static_cast<std::size_t>(index) < labels.size() ? index : -1;
}

bool CFrameSubscriptions::ChooseFeeds(const std::vector<CFoundFeed>&, const std::vector<CUtf8String>&,
                                      std::vector<std::size_t>&, int&)
{
    return false;
}

bool CFrameSubscriptions::ChooseOutlineFeeds(const CUtf8String&, const std::vector<CUtf8String>&,
                                             std::vector<CFoundFeed>&, int&)
{
    return false;
}

bool CFrameSubscriptions::ShowChannel(TreeItem list, const CUtf8String& url, const CUtf8String& title)
{
    return ::ShowChannel(m_frame, list, url, title, /*autoArchive=*/false, /*autoDownload=*/false);
}
