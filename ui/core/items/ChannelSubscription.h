#pragma once

// Subscribing a list to a feed without holding up the window: the feed is fetched, checked and
// stored on the frame's transfers lane while the status bar says so, and only then does the UI
// thread add its node and show it. An address that gives no feed (a download that fails, a web page,
// broken XML) is named with what went wrong, and nothing is added unless the user still wants it.

#include "feeds/CFeedStore.h"
#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

#include <functional>
#include <vector>

class CMainFrameCore;

struct CChannelRequest
{
    CUtf8String url;
    CUtf8String title; // empty: the feed's own, else its address
    bool autoArchive = false;
    bool autoDownload = false;
    int interval = 0; // minutes; 0 keeps what the feed gives
};

// Starts the subscription of the list node to the feed; `done` (may be empty) hears on the UI thread
// whether a channel was added. False when nothing could be started (no tree, no such list).
bool SubscribeChannel(CMainFrameCore& frame, TreeItem list, const CChannelRequest& request,
                      std::function<void(bool added)> done = {});

// An import: a channel row for each feed the list does not hold yet (a feed named twice once),
// written in one transaction away from the UI thread, then their nodes (labelled with the titles
// given, else the addresses) in shares that never hold the UI thread up for long; the refresh pass
// then fetches them. `done` (may be empty) hears how many were added. False when nothing could be
// started.
bool ImportChannels(CMainFrameCore& frame, TreeItem list, const std::vector<CFeedStore::CNewChannel>& feeds,
                    std::function<void(std::size_t added)> done = {});
