#pragma once

// The rows of the "Import RSS Feeds" dialog: the feed outlines of an OPML file the user picked, or
// the feeds found on a page. The file comes from anywhere, so it is read by the safe outline
// reader (no DTD or external entity, bounded nesting and count), and a row is made only for an
// address with a scheme the feed fetch takes: a bare text such as "/home/x/.ssh/id_rsa" in an
// outline is never taken as a file of ours.

#include "feeds/COpmlOutlineReader.h"
#include "foundation/text/CUtf8String.h"

#include <vector>

struct COpmlImportRow
{
    CUtf8String title;
    CUtf8String description;
    CUtf8String feedUrl; // the "Feed Link" column, what an import subscribes
    CUtf8String page;    // the "Feed Page" column
};

// Whether an outline's address may become a row: http, https and ftp, and "file://" addresses
// (shown in the row before the user checks it, as a local feed file is opened).
bool IsImportableFeedUrl(const CUtf8String& url);

// Rows for the outlines of a read document, depth first: an "rss" outline (any case) with a feed
// address ("xmlUrl", else "url") and a title or text; a "link" outline with a "url". Other outlines
// make no row, but the outlines inside them are read all the same.
std::vector<COpmlImportRow> CollectImportRows(const COpmlOutlineReader& reader);

// Reads the file for the dialog: its rows and the document's title. A file that does not parse
// shows "Failed to load/parse XML Document", one that is no OPML "Invalid OPML Document"; both give
// no row. False then (and for a missing file, which shows nothing).
bool ReadImportFile(const CUtf8String& path, std::vector<COpmlImportRow>& rows, CUtf8String& title);

// Rows for feeds found on a page, from three arrays of the same length (titles, descriptions,
// links); arrays of different lengths give none.
std::vector<COpmlImportRow> PageFeedRows(const std::vector<CUtf8String>& titles,
                                         const std::vector<CUtf8String>& descriptions,
                                         const std::vector<CUtf8String>& links);
