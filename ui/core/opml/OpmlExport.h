#pragma once

// OPML written from the subscription tree (the Save command) and from one list database (the
// Export command). Folders, channels and lists become folder outlines ("text" = the caption); every
// feed of a list becomes a feed outline: "type" = "rss", "text" and "title" = the channel's title,
// "description" when it has one, "xmlUrl" = the feed's address, "htmlUrl" = the channel image's
// link when it has one. The lists' feeds are read from their databases, not from the tree.

#include "ui/core/frame/ITreePort.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

class IFileDialogPort;

// The title of an OPML document written from the tree.
constexpr const char* kTreeOpmlTitle = "Quenlark Subscription";

// Appends the outline of a channel, folder or list node with the outlines of its subtree under
// `parent`; other nodes (watches, feeds, the directory collection) add nothing, nor does their
// subtree. False when the item or the parent element is missing.
bool AppendTreeOutlines(xercesc::DOMDocument* document, xercesc::DOMElement* parent, const ITreePort& tree,
                        TreeItem item);

// Writes the branch of `item` (every top-level node for kNoTreeItem) as an OPML document.
bool SaveTreeAsOpml(const ITreePort& tree, TreeItem item, const char* path);

// Writes the feeds of one list database, titled with the list's caption, as an OPML document.
bool WriteListOpml(const CUtf8String& listFile, const CUtf8String& caption, const char* path);

// The Export command once its list is chosen: asks `dialog` where to save (the caption proposed as
// the file name) and writes the list there. False when the dialog was cancelled or the write failed.
bool ExportListOpml(IFileDialogPort& dialog, const CUtf8String& listFile, const CUtf8String& caption);
