#pragma once

// Subscribing a list to a feed without holding up the window: the feed is fetched, checked and
// stored on the frame's transfers lane while the status bar says so, and only then does the UI
// thread add its node and show it. An address that gives no feed (a download that fails, a web page,
// broken XML) is named with what went wrong, and nothing is added unless the user still wants it.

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

// Subscribes the list node to every feed (a feed named twice once) on the transfers lane, then adds
// their nodes in one pass. A feed broken part way keeps what could be read; addresses that give no
// feed are left out and named in one message; `done` (may be empty) hears how many were added.
bool SubscribeChannels(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds,
                       std::function<void(std::size_t added)> done = {});
