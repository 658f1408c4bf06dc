#pragma once

// A torrent's payload in the torrent folder. Its name comes from the engine, which takes it from a
// stranger's ".torrent" file: only one plain name inside the folder is ever used.

#include "foundation/files/CDiskFile.h"

// The payload's path; false for a name that is empty, a path, "." or "..", or absolute.
bool GetTorrentPayloadPath(const CDiskFile& torrentFolder, const char* name, CDiskFile& out);

// Deletes the payload, a file or a folder with everything in it. A symbolic link is refused, so
// nothing outside the folder is ever touched. False when the name is refused or something stayed.
bool DeleteTorrentPayload(const CDiskFile& torrentFolder, const char* name);
