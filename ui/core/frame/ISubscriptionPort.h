#pragma once

// What subscribing from an address or a page needs from the rest of the window layer: the list
// chooser ("Add Subscription to List"), the outline import dialog over the feeds found or over a
// downloaded outline file, and showing a feed as a channel of a list (fetched, stored, its node
// added). The window layer attaches its implementation to the frame (CFrameServices); without one
// nothing is chosen, so nothing is subscribed.

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

#include <cstddef>
#include <vector>

// A feed offered for subscription: its address, and its title and description when known.
struct CFoundFeed
{
    CUtf8String url;
    CUtf8String title;
    CUtf8String description;
};

class ISubscriptionPort
{
public:
    virtual ~ISubscriptionPort() = default;
    // The list chooser: the index into `labels`, or -1 when cancelled.
    virtual int ChooseList(const std::vector<CUtf8String>& labels) = 0;
    // The import dialog over `feeds`: the chosen entries (indexes into `feeds`, in order) and the
    // list (index into `labels`); false when cancelled.
    virtual bool ChooseFeeds(const std::vector<CFoundFeed>& feeds, const std::vector<CUtf8String>& labels,
                             std::vector<std::size_t>& chosen, int& list) = 0;
    // The import dialog over the outline file at `path`: the chosen feeds and the list; false when
    // cancelled.
    virtual bool ChooseOutlineFeeds(const CUtf8String& path, const std::vector<CUtf8String>& labels,
                                    std::vector<CFoundFeed>& chosen, int& list) = 0;
    // Subscribes the list node to the feed, fetched away from the UI thread, and shows it once it is
    // stored; false when nothing could be started.
    virtual bool ShowChannel(TreeItem list, const CUtf8String& url, const CUtf8String& title) = 0;
};
