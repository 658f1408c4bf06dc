#pragma once

// Classification of enclosures and downloads by MIME type, file name or URL. Every test works on a
// byte-wise lower-cased copy of its argument: prefix tests on types and URLs, suffix tests on file
// names and extensions. Only IsTorrentResource touches the network.

#include "foundation/text/CUtf8String.h"

// Starts with "audio" or "x-audio".
bool IsAudioType(CUtf8String type);
// Starts with "video" or "x-video".
bool IsVideoType(CUtf8String type);
// An "application" type other than Flash, or the type "unknown".
bool IsOtherMediaType(CUtf8String type);
// The BitTorrent type, or a name ending in ".torrent".
bool IsTorrentType(CUtf8String typeOrUrl);
// Flash by type or extension, or an RTSP or MMS stream URL.
bool IsStreamOrFlash(CUtf8String typeOrUrl);
// A name with one of the audio or video extensions the players handle.
bool IsMediaFile(CUtf8String name);
// A name with one of the audio extensions.
bool IsAudioFile(CUtf8String name);

// The MIME type for a file name or extension: the first matching extension rule gives an audio or
// video type; a text that matches no rule is kept when it is itself an audio or video type, and is
// "application/unknown" otherwise.
CUtf8String MimeTypeFromExtension(CUtf8String name);

// Asks the server whether a URL that names a ".torrent" file is one: a HEAD request (never
// prompting for credentials) whose response declares the BitTorrent type.
bool IsTorrentResource(CUtf8String url);

// The Content-Type value of the last response in a header text, lower-cased and trimmed; empty when
// that response has none. A header text may hold one block per response of a redirect chain, and
// only the last one describes the resource.
CUtf8String GetResponseContentType(const CUtf8String& headers);
