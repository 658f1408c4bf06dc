#pragma once

// The download windows' handlers (FrameHandlersDownloads.cpp), and what they share with their
// tests.

#include "foundation/text/CUtf8String.h"

class CDownloadManager;
class CMainFrameCore;

// The Download Manager and BitTorrent windows and the .torrent files handed to the frame.
void RegisterDownloadHandlers(CMainFrameCore& frame);

// The open-torrent file dialog's filter, in the interface language.
CUtf8String OpenTorrentFilter();

// Adds a ".torrent" file to the manager's engine and keeps a copy in the torrent folder under the
// torrent's info-hash. False without an engine or when the file is no torrent.
bool AddTorrentFile(CDownloadManager* manager, const CUtf8String& path);
