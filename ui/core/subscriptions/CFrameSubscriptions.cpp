/*
 * Implements the frame's subscription port by sending each choice to a dialog and checking the
 * answer before it is used. List choices go through the subscription dialogs. Feeds found on a
 * page or listed in an outline go through the OPML dialogs. A chosen feed is handed to
 * SubscribeChannel. Every index a dialog returns is checked against the labels it was given, and
 * an out-of-range one counts as a cancel, so callers only ever see a valid list index or a
 * refusal.
 */
#include "ui/core/subscriptions/CFrameSubscriptions.h"

#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/items/ChannelSubscription.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/subscriptions/ISubscriptionDialogsPort.h"

int CFrameSubscriptions::ChooseList(const std::vector<CUtf8String>& labels)
{
    if (labels.empty())
        return -1;
    const int index =
        GetSubscriptionDialogs(m_frame.GetServices().subscriptionDialogs).ChooseList(labels, CUtf8String());
    // A cancel (-1) and an index past the labels both come back as -1; for example, 3 with three
    // labels is refused.
    return index >= 0 && static_cast<std::size_t>(index) < labels.size() ? index : -1;
}

bool CFrameSubscriptions::ChooseFeeds(const std::vector<CFoundFeed>& feeds,
                                      const std::vector<CUtf8String>& labels,
                                      std::vector<std::size_t>& chosen, int& list)
{
    // The selection is emptied first, so a refusal or a cancel leaves the caller with no feeds
    // picked.
    chosen.clear();
    if (feeds.empty() || labels.empty())
        return false;
    std::vector<CUtf8String> titles;
    std::vector<CUtf8String> descriptions;
    std::vector<CUtf8String> links;
    for (const CFoundFeed& feed : feeds)
    {
        // A feed without a title of its own is named by its address.
        titles.push_back(feed.title.IsEmpty() ? feed.url : feed.title);
        descriptions.push_back(feed.description);
        links.push_back(feed.url);
    }
    std::vector<CUtf8String> checked;
    // An OK that names no valid list is treated as a cancel, and `chosen` stays empty.
    if (!GetOpmlDialogs(m_frame.GetServices().opmlDialogs)
             .ChooseFoundFeeds(labels, titles, descriptions, links, checked, list) ||
        list < 0 || static_cast<std::size_t>(list) >= labels.size())
        return false;
    // The dialog hands back the checked rows' links in row order: each is the first row of that
    // link not taken yet.
    std::vector<bool> taken(feeds.size(), false);
    // With feeds A, B, A and checked links A, A, the picks are rows 0 and 2. A checked link that
    // matches no feed adds nothing.
    for (const CUtf8String& link : checked)
    {
        for (std::size_t n = 0; n < feeds.size(); ++n)
        {
            if (!taken[n] && feeds[n].url.Equals(link))
            {
                taken[n] = true;
                chosen.push_back(n);
                break;
            }
        }
    }
    return true;
}

bool CFrameSubscriptions::ChooseOutlineFeeds(const CUtf8String& path, const std::vector<CUtf8String>& labels,
                                             std::vector<CFoundFeed>& chosen, int& list)
{
    chosen.clear();
    std::vector<CUtf8String> checked;
    std::vector<CUtf8String> titles;
    if (labels.empty() ||
        !GetOpmlDialogs(m_frame.GetServices().opmlDialogs).ImportFile(labels, path, checked, titles, list) ||
        list < 0 || static_cast<std::size_t>(list) >= labels.size())
        return false;
    // Titles may be fewer than the links; the missing ones stay empty. The description is always
    // empty.
    for (std::size_t n = 0; n < checked.size(); ++n)
        chosen.push_back(
            CFoundFeed{checked[n], n < titles.size() ? titles[n] : CUtf8String(), CUtf8String()});
    return true;
}

bool CFrameSubscriptions::ShowChannel(TreeItem list, const CUtf8String& url, const CUtf8String& title)
{
    // Shown with both flags off and interval 0, so the interval the feed gives is kept.
    return SubscribeChannel(m_frame, list, CChannelRequest{url, title, false, false, 0});
}
