#pragma once

// User-visible texts by their string-table number (3000 and up), kept in one table so that an
// interface language can replace them by number.

#include "foundation/CUtf8String.h"

constexpr unsigned kIdsParseFailed = 3001; // "Failed to load/parse XML Document"
constexpr unsigned kIdsDownloadFailed = 3009;        // "Failed to download %s"
constexpr unsigned kIdsFeedAlreadySubscribed = 3010; // "The specified newsfeed URL is already in ..."

// The text of a string-table entry; empty for an unknown number.
CUtf8String LoadResourceString(unsigned id);
