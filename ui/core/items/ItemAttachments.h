#pragma once

// What an item's attachment (its enclosure) is and where it lies: the media kind the item list
// shows and renders by, the downloaded file in the library or download folder, and a torrent's
// file in the torrent folder.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

class ITorrentEngine;

// Media kinds of an item list row.
enum ItemMediaKind : int
{
    kItemNews = 0, // no attachment
    kItemAudio = 1,
    kItemVideo = 2,
    kItemFile = 3,    // any other file
    kItemUnknown = 4, // never made by the list; rendered with the fallback page
    kItemTorrent = 5,
    kItemStream = 6, // a stream or a Flash file
};

// Tested in this order on the enclosure's type and URL: audio, video, stream or Flash, torrent,
// anything else a file; no enclosure URL: news.
int GetItemMediaKind(const CUtf8String& enclosureType, const CUtf8String& enclosureUrl);
// Kinds whose attachment can be downloaded (the row's menu offers it).
bool HasDownloadableAttachment(int kind);

// The recorded local file of an enclosure (a name relative to the library or the download folder):
// the full path of the first folder that holds it. False for an empty name, a name that is not a
// plain relative one, or a file in neither folder; `out` then names it in the download folder
// (when the name is usable at all).
bool FindEnclosureFile(const CUtf8String& localName, CDiskFile& out);

// A torrent attachment counts as present when its ".torrent" file (the MD5 of the enclosure URL)
// lies in the torrent folder, is not empty, and the engine holds it.
bool IsTorrentPresent(const CUtf8String& enclosureUrl, ITorrentEngine* engine);

// What "##enclosure##" stands for: the enclosure URL while nothing is downloaded (empty when it is
// dangerous, SafeLink); otherwise "file://" and the file's path, or for kind kItemFile the folder
// that holds it.
CUtf8String GetEnclosureReference(int kind, const CUtf8String& enclosureUrl, const CUtf8String& localName);

// "file://" and an absolute path.
CUtf8String FileUrl(const CUtf8String& path);
