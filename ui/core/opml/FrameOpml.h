#pragma once

// The frame's side of an OPML import: the import dialog over a file, then each chosen feed shown as
// a channel of the chosen list.

#include "foundation/text/CUtf8String.h"
#include "ui/core/frame/ITreePort.h"

#include <cstddef>
#include <vector>

class CMainFrameCore;

// Needs a list. The import dialog runs over the file with the lists' labels; on Import every chosen
// feed is subscribed into the list of the chosen label, in the dialog's order. False when there is
// no list or the dialog was cancelled.
bool ImportOpmlFile(CMainFrameCore& frame, const CUtf8String& path);
// Shows each feed as a channel of the list node, one after the other; a feed named twice is
// subscribed once. The number of feeds that could be fetched and stored.
std::size_t SubscribeFeeds(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds);
