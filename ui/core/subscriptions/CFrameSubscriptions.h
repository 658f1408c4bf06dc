#pragma once

// The frame's side of subscribing from an address or a page: the list is chosen in the list
// chooser of the subscription dialogs, feeds found on a page or in a downloaded outline are chosen
// in the outline import dialog ("Import RSS Feeds"), and each feed is shown as a channel of that
// list (fetched, stored, its node added, its items listed).

#include "ui/core/frame/ISubscriptionPort.h"

class CMainFrameCore;

class CFrameSubscriptions final : public ISubscriptionPort
{
public:
    explicit CFrameSubscriptions(CMainFrameCore& frame) : m_frame(frame) {}

    int ChooseList(const std::vector<CUtf8String>& labels) override;
    bool ChooseFeeds(const std::vector<CFoundFeed>& feeds, const std::vector<CUtf8String>& labels,
                     std::vector<std::size_t>& chosen, int& list) override;
    bool ChooseOutlineFeeds(const CUtf8String& path, const std::vector<CUtf8String>& labels,
                            std::vector<CFoundFeed>& chosen, int& list) override;
    bool ShowChannel(TreeItem list, const CUtf8String& url, const CUtf8String& title) override;

private:
    CMainFrameCore& m_frame;
};
