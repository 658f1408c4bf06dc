#pragma once

// What the frame's download handlers share with their tests (FrameHandlersDownloads.cpp).

#include "foundation/text/CUtf8String.h"

class CDownloadManager;

// The open-torrent file dialog's filter.
inline constexpr const char* kOpenTorrentFilter =
    "Open Torrent File (*.torrent)|*.torrent|All Files (*.*)|*.*||";

// Adds a ".torrent" file to the manager's engine and keeps a copy in the torrent folder under the
// torrent's info-hash. False without an engine or when the file is no torrent.
bool AddTorrentFile(CDownloadManager* manager, const CUtf8String& path);
