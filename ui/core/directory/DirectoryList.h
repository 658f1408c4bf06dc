#pragma once

// The directory collection: the list of feed directories ("directory.xml" in the data folder's
// "subscription" folder: root "QuenlarkDirectory", one "directory" element per directory with its
// "name", its "url" and, when its branch was open when saved, "status" = "expand"), and tree
// branches filled from each directory's OPML outlines through the one-day cache
// (DirectoryCache.h).
//
// Threads: ReadDirectoryList and ReloadDirectoryXml change no tree and show nothing, so they may
// run on a worker thread; everything else changes a tree or shows a message and runs on the UI
// thread.
//
// Directory items (TreeNodeDirectory, text: the OPML URL) are made only directly under the item
// a CDirectoryNode names: the directory collection node of the main tree, the top level of the
// directory browser's tree.

#include "feeds/COpmlOutlineReader.h"
#include "ui/core/directory/CDirectoryNode.h"
#include "ui/core/frame/ITreePort.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

// One "directory" element with a name and a URL.
struct CDirectoryEntry
{
    CUtf8String name;
    CUtf8String url;
    bool expand = false;
};

// What the daily reload read and fetched, for the UI thread to put into the tree.
struct CDirectoryReloadResult
{
    bool listRead = false;   // false: the list is missing or did not parse
    bool listBroken = false; // it exists but did not parse
    std::vector<CDirectoryEntry> entries;
    // The directories whose OPML came (or was still fresh in the cache) and is an outline, by URL.
    std::map<std::string, COpmlOutlineReader> documents;
    // A directory's document came with other contents than its cache held, or came or went; while
    // false, the tree already shows what the cache holds.
    bool changed = false;
};

namespace DirectoryImages
{
constexpr int kDirectory = 16;
constexpr int kFeed = 7;
} // namespace DirectoryImages

// "directory.xml" in the data folder's "subscription" folder, and the program's own copy.
CUtf8String GetDirectoryListPath();
CUtf8String GetProgramDirectoryListPath();

// Every "directory" element at any depth whose name and URL are both set, in document order.
// False when the file is missing or does not parse.
bool ReadDirectoryList(const char* path, std::vector<CDirectoryEntry>& entries);
// Writes a "directory" element for each top-level directory item of the tree, in order, with
// "status" = "expand" for an expanded one, through a temporary file renamed into place. On failure
// `why` (when given) says why.
bool SaveDirectoryXml(const ITreePort& tree, const char* path, CUtf8String* why = nullptr);

// The daily job, on the directory thread: reads the list, brings every directory's cache up to
// date without asking for passwords, and parses what it has. Nothing is shown.
void ReloadDirectoryXml(const char* path, const std::atomic<bool>* abort, CDirectoryReloadResult& result);

// Off the UI thread (a fetch the user waits for, which may ask for a password through the frame):
// the directory's OPML through the cache (`afresh`: fetched whatever the cache's age) read into
// `reader`; `abort` (may be null) ends the fetch. 0 when it is an outline, else the message that
// says why (3004, 3002 or 3003, each with the URL); an unusable document leaves the cache.
unsigned FetchDirectoryDocument(const CUtf8String& url, bool afresh, const std::atomic<bool>* abort,
                                COpmlOutlineReader& reader);

// UI thread from here on.

// The message of a failed FetchDirectoryDocument, naming the URL.
void ShowDirectoryFailure(unsigned message, const CUtf8String& url);
// A new directory from its URL and its fetched document, captioned with the document's title, last
// under the node's parent, filled and expanded. kNoTreeItem when the document has no title.
TreeItem AddFetchedDirectory(CDirectoryNode& node, const CUtf8String& url, const COpmlOutlineReader& opml);
// A directory's branch from its fetched document, expanded; a null document puts the branch back to
// unread.
void FillDirectoryNode(CDirectoryNode& node, TreeItem directory, const COpmlOutlineReader* opml);

// When the list file exists: the directory collection node ("Yellow Page", image 20, record kind
// TreeNodeDirectoryRoot) at the end of the top level, collapsed with a placeholder child, so that
// it is filled when first opened. kNoTreeItem otherwise.
TreeItem AddDirectoryRoot(ITreePort& tree, const char* listPath);
// The top-level directory collection node; kNoTreeItem without one.
TreeItem FindDirectoryRoot(const ITreePort& tree);

// Inserts the directories of the list under the node's parent: each one not in the tree yet, last,
// filled and expanded when it was saved open, else collapsed with a placeholder child. A list that
// does not parse is reported (3001) and inserts nothing.
bool LoadDirectoryXml(CDirectoryNode& node, const char* path);
// The node's list when it exists, then the program's own list (directories in both show once).
void LoadSubscriptionDirectory(CDirectoryNode& node);
// Fills a directory's branch under `parent` from its OPML through the cache (fetched when aged, the
// user waiting, a password prompt allowed). Failures are reported with the URL: 3004 when it cannot
// be fetched, 3002 when it does not parse, 3003 when it is no outline; a cached document that is
// unusable is dropped, so the next try fetches it again.
bool FetchDirectoryOpml(CDirectoryNode& node, const CUtf8String& url, TreeItem parent);
// The outlines under `parent`: one with a text (its "text", else "title", else "description") is
// an item; a "link" outline's "url" or an "rss" outline's "xmlUrl" (types in any case) that is a
// web address makes it a directory feed (image 7, record: the URL), else an outline folder (images
// 3 and 4), expanded. An outline without a text makes no item; its outlines go under `parent`.
// The document's title goes to the node's caption as "Feeds Directory : <title>".
void LoadOpmlIntoTree(CDirectoryNode& node, const COpmlOutlineReader& opml, TreeItem parent);
// Fetches a directory's OPML afresh and gives its title; failures reported as above, and the cache
// file dropped.
bool GetDirectoryTitle(const CUtf8String& url, CUtf8String& title);
// A new directory from its URL, captioned with its title, last under the node's parent, filled and
// expanded. kNoTreeItem when it failed or the document has no title.
TreeItem AddDirectoryNode(CDirectoryNode& node, const CUtf8String& url);

// The whole collection again: the node's parent loses its children and gets the directories of the
// node's list, and is expanded.
void ReloadDirectoryCollection(CDirectoryNode& node);
// One directory's branch again from its OPML (through the cache), expanded.
void RefreshDirectoryNode(CDirectoryNode& node, TreeItem directory);
// A branch back to unread: its children go, a placeholder child keeps the expand button, collapsed.
void ResetDirectoryBranch(ITreePort& tree, TreeItem item);

// Puts the daily job's result into the tree under the node's parent, when that branch has been
// opened: the directories of the list, those that were open filled from the fresh documents. When
// no document changed and the tree shows the list's directories already, the tree is left alone
// (a selection in it stays). A list that exists but does not parse is reported (3001); a missing
// one changes nothing.
void ApplyDirectoryReload(CDirectoryNode& node, const CDirectoryReloadResult& result);
