#pragma once

// The frame's side of an OPML import: the import dialog over a file, then each chosen feed shown as
// a channel of the chosen list.

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

#include <cstddef>
#include <functional>
#include <vector>

class CMainFrameCore;

// Needs a list. The import dialog runs over the file with the lists' labels; on Import every chosen
// feed is subscribed into the list of the chosen label, in the dialog's order. False when there is
// no list or the dialog was cancelled.
bool ImportOpmlFile(CMainFrameCore& frame, const CUtf8String& path);
// Subscribes the list node to each feed (a feed named twice once, titled by `titles` where given):
// their rows are written at once away from the UI thread, their nodes added, and the refresh pass
// fetches them. `done` (may be empty) hears how many were added. False when nothing could be
// started.
bool SubscribeFeeds(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds,
                    const std::vector<CUtf8String>& titles = {}, std::function<void(std::size_t)> done = {});
