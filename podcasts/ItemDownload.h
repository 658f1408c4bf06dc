#pragma once

// Helpers of the item download routine (CDownloadManager::DownloadItem, ItemDownload.cpp).

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

// Lower-case hex MD5 of a whole file; false when it cannot be read.
bool HexMd5OfFile(const CDiskFile& file, CUtf8String& out);

// The name a download takes beside a different file of its name: the part before the last "." +
// "-" + the 8 hex digits of the CRC-32 of the download's MD5 hex text + the rest ("a.mp3" ->
// "a-1234abcd.mp3"); without a "." after position 0 the tag goes at the end.
CUtf8String MakeDistinctName(const CUtf8String& name, const CUtf8String& md5Hex);
