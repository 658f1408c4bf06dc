#pragma once

// The feed store: the one object through which the program reads and writes a list database. It
// holds the channel and items of the feed in hand (parsed, or loaded from a list), writes them with
// SQL text through its own engine object, and keeps the status and error text of the last failure.
// A store lives for one piece of work on one thread; several stores may use one list file at once,
// each with its own connection.
//
// Sources: CFeedStore.cpp (life cycle, connection, the one-statement queries),
// CFeedStoreParsing.cpp (feed parsers), CFeedStoreStorage.cpp (StoreChannel with its link rules
// and due test, loading), CFeedStorePurge.cpp (purge and compaction), CFeedStoreSearch.cpp (item
// search).
//
// CFeedStoreEnclosures.cpp holds what hangs off channels and items: enclosure rows and their
// downloads (queued with the download manager a feed job attaches), the channel image and favicon,
// and the archived copies of item pages.
//
// Left for later (undone, never reported as done):
// - SetItemAttributes does not queue or cancel enclosure downloads yet.
//
// CFeedStoreFetch.cpp holds the fetch (FetchAndParse) and what stands on it: the constructor taking
// a URL, RefreshAndPurge and RefreshListAndPurge.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "dbengine/uActiveXDataObjectExt.h"
#include "dbengine/uBoundStatement.h"
#include "feeds/CChannelWalk.h"
#include "feeds/CFeedChannel.h"
#include "feeds/CFeedItem.h"
#include "feeds/CFeedValidators.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"
#include "foundation/xml/CXmlNode.h"

class IEnclosureDownloadPort;
class CItemQuery;
class CPageFetchPool;
class CSysSemaphore;

class CFeedStore
{
public:
    // Status values: what went wrong last.
    static constexpr std::uint16_t kStatusOk = 0;
    static constexpr std::uint16_t kStatusDownloadFailed = 1;
    static constexpr std::uint16_t kStatusParseFailed = 2;
    static constexpr std::uint16_t kStatusConnectionFailed = 3;
    static constexpr std::uint16_t kStatusStatementFailed = 4;

    // Channel attribute bits.
    static constexpr int kChannelArchivePages = 1;
    static constexpr int kChannelDownloadEnclosures = 2;
    // Item attributes.
    static constexpr int kItemOrdinary = 0;
    static constexpr int kItemKeep = 1;    // never purged
    static constexpr int kItemHidden = -1; // neither listed nor found

    CFeedStore();
    // The same, then FetchAndParse(url, 0, true, showErrors).
    CFeedStore(const CUtf8String& url, bool showErrors);
    CFeedStore(const CFeedStore&) = delete;
    CFeedStore& operator=(const CFeedStore&) = delete;
    // Closes the connection.
    virtual ~CFeedStore();

    // Status, channel-inserted mark and parse depth back to 0; channel cleared, items dropped.
    void Reset();

    CFeedChannel& GetChannel() { return m_channel; }
    const CFeedChannel& GetChannel() const { return m_channel; }
    std::vector<CFeedItem>& GetItems() { return m_items; }
    const std::vector<CFeedItem>& GetItems() const { return m_items; }
    int GetChannelInserted() const { return m_channelInserted; }
    std::uint16_t GetStatus() const { return m_status; }
    const CUtf8String& GetErrorText() const { return m_errorText; }
    int GetParseDepth() const { return m_parseDepth; }
    // Whether the items in hand came from a document that was not read whole (cut off, or
    // malformed part way): the purge then refuses to run, since the items past the fault would
    // count as gone. Cleared by Reset and LoadChannel.
    bool IsPartialDocument() const { return !m_partialDocumentError.IsEmpty(); }
    // Whether the last document parsed had a feed's document element (RSS, RDF or Atom); a web page
    // or another XML document parses without one.
    bool IsFeedDocument() const { return m_feedDocument; }
    const CUtf8String& GetDatabaseFile() const { return m_databaseFile; }
    // Titles of the items the last StoreChannel inserted, in insertion order.
    const std::list<CUtf8String>& GetNewTitles() const { return m_newTitles; }
    // The download queue the store's enclosures go to (the download manager, through its port).
    // Not owned; null unless a feed job attaches one.
    void SetDownloadManager(IEnclosureDownloadPort* manager) { m_downloadManager = manager; }
    IEnclosureDownloadPort* GetDownloadManager() const { return m_downloadManager; }
    // Where archived item pages are fetched (the frame's pool). Not owned; null: no page is archived.
    void SetPageFetchPool(CPageFetchPool* pool) { m_pageFetches = pool; }

    // Feed parsing. ParseFile reads RSS 0.9x/2.0, RSS 1.0 (RDF) and Atom files into the channel and
    // appends the items in document order, taking each item as soon as the parser has it from the
    // parser's events (no tree is built), so that a large file is never held whole. False when the file is
    // missing (nothing changed) or cannot be parsed (status kStatusParseFailed and the error text
    // with the parser's reason, shown when showErrors; channel and items as they were). A document
    // that breaks part way (cut off, malformed) keeps what came complete before the fault: true,
    // with IsPartialDocument(), status kStatusParseFailed and the parser's error with its line and
    // column in the error text (no message box).
    bool ParseFile(CDiskFile& file, bool showErrors);
    // As ParseFile, with the document in memory.
    bool ParseText(std::string_view document, bool showErrors);
    // Dispatches on the root element's name (any case); other roots are ignored. Takes ownership of
    // the root wrapper and releases it.
    void ParseDocument(CXmlNode* root);
    void ParseRssChannel(CXmlNode* node);
    void ParseRssItem(CXmlNode* item);
    void ParseImage(CXmlNode* image);
    void ParseRdfDocument(CXmlNode* root);
    void ParseRdfChannel(CXmlNode* node);
    void ParseRdfItem(CXmlNode* item);
    void ParseAtomFeed(CXmlNode* node);
    void ParseAtomEntry(CXmlNode* entry);
    void AddItem(const CFeedItem& item);
    void AddItem(CFeedItem&& item);

    // Brings one feed document in (items appended, as ParseFile does). A "file://" URL is parsed
    // where it lies; any other URL is fetched into memory (bounded as every fetched text is,
    // CUrlTransfer::kMaxBodyBytes) and parsed there. timeoutSeconds 0: the "nDefaultTimeout"
    // preference. loginFlag takes the log-in road; a log-in prompt is allowed only with showErrors.
    // A failed download sets kStatusDownloadFailed and "Failed to download <url>" (shown when
    // showErrors). True when the document was parsed.
    bool FetchAndParse(const CUtf8String& url, int timeoutSeconds, bool loginFlag, bool showErrors);
    // A flag (not owned; null: none) that ends a running FetchAndParse as a failed download.
    void SetAbortFlag(const std::atomic<bool>* flag) { m_abortFlag = flag; }
    // Makes the next FetchAndParse of a web address conditional on what the server said last time:
    // a server that finds the feed unchanged answers 304, WasNotModified() is then true, and nothing
    // is parsed (FetchAndParse gives false with status kStatusOk).
    void SetFetchValidators(const CFeedValidators& validators) { m_fetchValidators = validators; }
    bool WasNotModified() const { return m_notModified; }
    // The validators of the last fetched answer (empty when it gave none).
    const CFeedValidators& GetResponseValidators() const { return m_responseValidators; }

    // Connection. The list file is a name in the subscription folder ("default.mdb" at first);
    // changing it closes the connection, which opens again on the next query.
    void SetDatabaseFile(const CUtf8String& name);
    // Status kStatusConnectionFailed and the engine's text on failure (shown when showErrors).
    bool Connect(bool showErrors);
    void Disconnect();

    // Writes the channel in hand (its link holds the feed URL) and inserts the items not stored yet
    // (a refused insert is a stored item): the channel, image and icon rows, the items and their
    // enclosure rows in one transaction, in which a refused row fails alone. The favicon and
    // anything else that waits for a server is fetched before the list is locked. checkExisting: a
    // new subscription (the channel row is inserted unless it exists). The titles of the inserted
    // items make the new-titles list; status kStatusStatementFailed after a refresh is normal
    // (refused duplicates). False when nothing could be written: no connection, or the list stayed
    // locked by other writers through every retry (then nothing is written and no item counts as
    // new).
    // New subscriptions without fetching them (the refresh pass does): a channel row for each feed
    // the list does not hold yet, titled as given (may be empty), all in one transaction begun again
    // while other writers keep the list locked. `added` gets the indexes of the feeds that got a
    // row. False (nothing written) when the list could not be written.
    struct CNewChannel
    {
        CUtf8String feed;
        CUtf8String title;
    };
    bool AddChannelRows(const std::vector<CNewChannel>& channels, std::vector<std::size_t>& added);
    bool StoreChannel(const CUtf8String& dbFile, bool showErrors, bool checkExisting, bool autoArchive,
                      bool autoDownload);
    // The link rules applied to an item before its insert. True when the item must not be inserted:
    // its link names a blocked site (the link is emptied), or it is an aggregator's redirect to a
    // story stored under another redirect link, whose row then takes this link, description and date
    // (the link stays, so that the purge sees the story still carried by the feed).
    bool RepairAggregatorLinks(const CUtf8String& title, CUtf8String& link, const CUtf8String& description,
                               const CUtf8String& pubDate);
    // Due when the channel was never refreshed or its ttl (minutes) has passed since. attributes
    // receives the channel's attributes. A feed without a channel row is never due.
    bool IsRefreshDue(const CUtf8String& feed, int& attributes);
    // Whether the channel IsRefreshDue last looked at had been refreshed before (a new subscription
    // has not, and its first fetch must not be conditional).
    bool WasRefreshedBefore() const { return m_refreshedBefore; }
    // Moves the feeds' next refresh on as a fetch does, storing nothing else (unchanged feeds).
    bool MarkRefreshed(const CUtf8String& dbFile, const std::vector<CUtf8String>& feeds);

    // Loading. LoadChannel replaces the channel and items in hand by the stored ones (items newest
    // first, hidden items left out); a failed query sets kStatusStatementFailed and is shown.
    bool LoadChannel(const CUtf8String& feed, const CUtf8String& dbFile);
    // Channel titles in title order, each followed by " (n)" when n items are unread, and the feeds
    // at the same positions.
    bool ListChannels(std::list<CUtf8String>& titles, std::list<CUtf8String>& feeds);
    // Every channel's favicon file (a name in the icons folder), by feed URL, in one query.
    bool ListChannelIcons(std::unordered_map<std::string, CUtf8String>& icons);

    // The query family: one statement each on the feed or link given. Failures set
    // kStatusStatementFailed and the engine's text.
    bool DeleteChannelIcons(const CUtf8String& feed);
    bool DeleteChannelImages(const CUtf8String& feed);
    bool DeleteChannelItems(const CUtf8String& feed);
    bool HideChannelItems(const CUtf8String& feed);
    bool DeleteChannel(const CUtf8String& feed);
    // The enclosure rows of the feed's items; downloaded files stay where they are.
    bool DeleteChannelEnclosures(const CUtf8String& feed);
    // Renames the feed when it changes, retitles it when a title is given, and sets attribute bits 0
    // and 1 from the two flags (other bits kept).
    bool UpdateChannel(const CUtf8String& oldFeed, const CUtf8String& newFeed, const CUtf8String& newTitle,
                       bool autoArchive, bool autoDownload);
    bool GetItemContent(const CUtf8String& link, CUtf8String& content);
    // enclosureFeed is the item link. An empty file name clears the file and the length; a type,
    // when given, replaces the stored one.
    bool SetEnclosureFile(const CUtf8String& enclosureFeed, const CUtf8String& localFile, long long length,
                          const CUtf8String& type = CUtf8String());
    bool MarkItemRead(const CUtf8String& link);
    bool MarkFeedRead(const CUtf8String& feed);
    // -1 on failure.
    int CountUnreadItems(const CUtf8String& feed);
    // Title, description, date, author, category, subject and content of the stored item with the
    // item's link.
    bool LoadItemText(CFeedItem& item);
    // The item's enclosure URL, length, type and local file from its enclosure row.
    bool LoadEnclosure(CFeedItem& item);
    bool GetItemFeed(const CUtf8String& link, CUtf8String& feed);
    bool HasChannelAttribute(const CUtf8String& feed, std::uint16_t mask);
    // 0 when the channel has none or on failure.
    int GetChannelTtl(const CUtf8String& feed);
    bool SetChannelTtl(const CUtf8String& feed, int minutes);
    bool GetEnclosureFile(const CUtf8String& link, CUtf8String& localFile);
    // Rows of `table` whose `column` equals the value; -1 on failure. Table and column are the
    // program's own names, never outside text.
    int RowExists(const char* table, const char* column, const CUtf8String& value);
    // 1 keeps an item from the purge, 0 clears the mark, -1 hides it.
    bool SetItemAttributes(const CUtf8String& link, int value);
    bool ListFeeds(std::list<CUtf8String>& feeds);

    // Purge: deletes the stored items of the feed that the items in hand (the feed as just fetched)
    // no longer carry, except items marked to keep; with "bPurgeItemOldThan" only those created
    // more than "nPurgeDayToLive" days ago, and nothing when that is 0 or less. A store holding no
    // items purges nothing. Afterwards the store holds the feed as stored (with AfterPurge::Reload;
    // a refresh job that is done with the items keeps the parsed ones instead and spares the
    // reload). False when a delete failed (shown when showErrors), and when the items in hand came
    // from a partial document: then nothing is deleted or reloaded, and the status and error text
    // are the parse's again (shown when showErrors).
    enum class AfterPurge
    {
        Reload,
        KeepParsed
    };
    bool PurgeOutdated(const CUtf8String& feed, const CUtf8String& listFile, bool showErrors,
                       AfterPurge after = AfterPurge::Reload);
    // Fetches the feed (the preferences' time-out, with log-in) and, only when that succeeded, purges
    // it (which a partial document refuses).
    bool RefreshAndPurge(const CUtf8String& feed, const CUtf8String& listFile, bool showErrors);
    // The same for every feed of the list file in turn, each from an empty store. False only when
    // the feed list cannot be read.
    bool RefreshListAndPurge(const CUtf8String& listFile, bool showErrors);
    // Rewrites the list file compacted and puts the copy in its place, unless it is open anywhere
    // (its ".ldb" file exists), the download manager is starting downloads, or another compaction
    // holds the semaphore (tried without waiting). True when the compacted copy replaced the file; the file
    // stays as it was in every other case and no temporary file is left behind.
    static bool CompactDatabase(const CUtf8String& listFile, const IEnclosureDownloadPort* downloadManager,
                                CSysSemaphore* compactSemaphore);

    // Enclosures, channel image, favicon and page archive. Local file names of enclosures are
    // relative to the library (or download) folder; a name that is empty, absolute or climbs out
    // with ".." never names a file there.
    //
    // Stores the item's enclosure row (an item without one whose link is a torrent takes its link
    // as the enclosure) and, when its file is not downloaded and autoQueue is set, queues it with
    // the attached download manager (streams and Flash are never queued). A recorded file the user
    // deleted has its name cleared. False when a statement failed.
    bool AddEnclosure(CFeedItem& item, bool autoQueue);
    // Queues every enclosure of the feed's items that is not downloaded (only with a manager and
    // autoQueue). False when the query failed.
    bool QueueEnclosures(const CUtf8String& dbFile, const CUtf8String& feed, bool autoQueue);
    // For the feed's downloaded enclosures: removes torrents from the engine and the transfers
    // from the manager; the file of a transfer the manager held is deleted and its name cleared.
    bool CancelEnclosureDownloads(const CUtf8String& listFile, const CUtf8String& feed);
    // The purge's step for one item link: the enclosure rows, then what they leave outside the list
    // (ReleaseEnclosures). False when the rows could not be read or deleted; nothing else goes then.
    bool DeleteItemEnclosure(const CUtf8String& link);
    // The enclosure with this URL: its downloaded file and its row.
    bool DeleteEnclosure(const CUtf8String& link);
    // The channel's [image] row, its favicon (iconUrl, else the host's "/favicon.ico", fetched once
    // into the icons folder) and the icon row; one row of each per channel. An icon URL that gave
    // nothing is not asked again for a day (a note in the cache folder).
    void SaveChannelImage();
    // Starts fetching the item's page into the archive on the store's page-fetch pool unless it is
    // there already. False when no fetch was started (none without a pool).
    bool ArchiveItemPage(const CUtf8String& link, const CUtf8String& channelTitle);
    // Where ArchiveItemPage keeps the page: "<md5 of link>.html" in the archive folder under a
    // folder named after the channel title (made safe; the archive folder itself when nothing
    // usable is left). The folders are created. False without an archive folder.
    static bool GetArchivedPagePath(const CUtf8String& link, const CUtf8String& channelTitle,
                                    CDiskFile& path);

    // Item search on the store's list file; hidden items are never results. Search counts them (-1
    // when the query is refused or fails); SearchIntoList appends them (after emptying the vector
    // when clearFirst), failures shown, and is true when the vector is then non-empty.
    int Search(const CItemQuery& query);
    bool SearchIntoList(const CItemQuery& query, bool clearFirst);
    // Appends the non-empty downloaded-enclosure file names of a list; true when the query ran and
    // gave rows.
    bool CollectEnclosureFiles(const CUtf8String& listFile, std::list<CUtf8String>& names);
    // The names of every list in order (a name equal to the one before it dropped); true when any.
    bool CollectListEnclosureFiles(const std::list<CUtf8String>& listFiles, std::list<CUtf8String>& names);

private:
    // Attempts at a write that other writers keep locked past the engine's busy time-out.
    static constexpr int kLockedAttempts = 4;

    // A channel-level visitor: acts on the element by the kind's table (see CChannelWalk).
    // `complete`: the element has been parsed whole.
    using ChannelVisitor = CChannelWalk::Step (CFeedStore::*)(xercesc::DOMElement* element, bool complete);

    // The channel-level walk shared by the three kinds over a tree in hand (see CChannelWalk).
    void WalkChannel(xercesc::DOMNode* start, ChannelVisitor visit);
    CChannelWalk::Step VisitRssElement(xercesc::DOMElement* element, bool complete);
    CChannelWalk::Step VisitRdfElement(xercesc::DOMElement* element, bool complete);
    CChannelWalk::Step VisitAtomElement(xercesc::DOMElement* element, bool complete);
    // The walk for a root element's kind; null for a root no parser reads. An RDF root first
    // empties the channel's title, link and description.
    ChannelVisitor StartDocument(const char16_t* rootName);
    // Status kStatusParseFailed with the string-table text and, when given, the reason.
    void SetParseFailed(const CUtf8String& reason);

    // An enclosure row that was deleted, for what it leaves outside the list file.
    struct EnclosureLeftover
    {
        CUtf8String itemLink;
        CUtf8String channelFeed; // known only with a download manager
        CUtf8String url;
        CUtf8String type;
        CUtf8String localFile;
    };
    // DeleteItemEnclosure's halves. The rows: read, then deleted; `leftovers` gets them only once
    // they are. Then the rest: the transfer stopped (and waited for) and taken out of the queue, the
    // torrent taken from the engine unless another list's item still needs it, the downloaded file
    // deleted. The purge runs the rest only once its deletes are committed, outside the write lock.
    bool DeleteEnclosureRows(const CUtf8String& link, std::vector<EnclosureLeftover>& leftovers);
    void ReleaseEnclosures(const std::vector<EnclosureLeftover>& leftovers);

    // Status kStatusStatementFailed with the engine's text, shown when showErrors.
    void SetStatementFailed(bool showErrors = false);
    // Runs one statement (again, outside a transaction, while the list stays locked); a failure is
    // recorded as above.
    bool RunStatement(const CUtf8String& sql);
    // The engine's last operation failed because other writers held the list past the busy time-out.
    bool EngineLocked();
    // Records the engine's failed operation as SetStatementFailed does; true when it failed
    // because the list stayed locked.
    bool NoteFailure();
    // A statement inside the caller's transaction: done, refused (recorded; a duplicate, say), or
    // the list was locked (recorded; the caller rolls back and tries again).
    enum class Written
    {
        Done,
        Refused,
        Locked
    };
    Written WriteStatement(const CUtf8String& sql);
    Written WriteStatement(const uBoundStatement& statement);
    // ParseFile's and ParseText's work: the file at `path`, or `text` when path is null.
    bool ParseSource(const char* path, std::string_view text, bool showErrors);
    // The statements StoreRows runs per item, translated before the list is locked (once per
    // store); false (recorded) if the layer refused one.
    bool PrepareStoreStatements();

    // A transaction, begun again while other writers keep the list locked; false (recorded) when
    // it could not be begun.
    bool BeginWriting();

    // StoreChannel's steps. The channel row a store writes: a refresh touches it, a new
    // subscription inserts it, a feed subscribed already keeps it.
    enum class ChannelRow
    {
        Refresh,
        Insert,
        Subscribed
    };
    // The channel row, then its image and icon rows when asked, inside the caller's transaction;
    // false only when the list was locked.
    bool WriteChannelRow(ChannelRow row, bool imageRows, bool autoArchive, bool autoDownload);
    // What the link rules decided for an item: store it, skip it, or the list was locked.
    enum class LinkRule
    {
        Store,
        Skip,
        Locked
    };
    LinkRule ApplyLinkRules(const CUtf8String& title, CUtf8String& link, const CUtf8String& description,
                            const CUtf8String& pubDate);
    // The channel's rows and the item loop in one transaction, started again from the items as
    // they came when the list stays locked (a refused row is no reason to stop). attributes
    // receives the channel's attributes as the transaction read them.
    bool StoreRows(ChannelRow row, bool imageRows, bool autoArchive, bool autoDownload, int& attributes);
    // One item; false only when the list was locked (the caller rolls back and retries).
    bool StoreItem(CFeedItem& item, int channelAttributes);
    void PointLinkAtNewEnclosure(CFeedItem& item, bool& locked);
    // What the item loop's transaction knows of the feed's stored rows, read once at its start so
    // that links stored already cost no refused statement. Keys are folded as NOCASE folds
    // (ASCII letters only). Only additions happen during the loop, except where a link rule
    // rewrites a stored link: then the knowledge is dropped (valid false) and every item asks.
    struct KnownRows
    {
        bool valid = false;
        // Item links of any feed known to be stored (the feed's at the start, plus inserts).
        std::unordered_set<std::string> itemLinks;
        // Enclosure URLs known to be stored, each with its recorded local file.
        std::unordered_map<std::string, CUtf8String> enclosureLinks;
        // The feed's item links at the start, each with the enclosure URLs stored under it; only
        // these links (and none touched since) are answered from here.
        std::unordered_map<std::string, std::unordered_set<std::string>> enclosuresOfItem;
        // Item links the loop has handled: their enclosure rows may have changed.
        std::unordered_set<std::string> touched;
    };
    // The key of a link in KnownRows; false when the text is not well-formed UTF-8 (such a link is
    // never answered from there).
    static bool FoldedLinkKey(const CUtf8String& text, std::string& key);
    // Reads the known rows inside the loop's transaction; false (recorded) when the list was locked.
    bool LoadKnownRows();
    // The item is stored already: the outcome of a refused insert, without attempting it.
    void NoteKnownDuplicate();
    // One [image] row and one icon row per channel, replaced on every refresh, inside the caller's
    // transaction; false only when the list was locked.
    bool StoreChannelImageRows();
    bool ReplaceChannelRow(const char* table, const CUtf8String& feedLiteral, const CUtf8String& insertSql,
                           const CUtf8String& updateSql, const char* flagColumn);
    // An enclosure whose file is not downloaded, kept for queueing once its rows are committed.
    struct PendingDownload
    {
        CUtf8String itemLink;
        CUtf8String url;
        CUtf8String type;
        CUtf8String length;
    };
    // Before the item loop's transaction: which item links without an enclosure are torrents (the
    // test may ask the server, which must not happen while the list is locked for writing).
    void FindTorrentLinks();
    // The item's enclosure row (a torrent link becoming the enclosure first) and the clearing of a
    // recorded file that is gone; a refused insert means it is stored already. An enclosure left to
    // download is noted in m_pendingDownloads. False only when the list was locked.
    bool StoreEnclosureRow(CFeedItem& item);
    // Queues one enclosure with the attached manager (nothing without one, or for streams).
    void QueueEnclosure(const CUtf8String& channelTitle, const CUtf8String& channelLink,
                        const PendingDownload& enclosure);
    // LoadChannel's step for the loaded items at these places whose enclosure flag is set.
    void LoadItemEnclosures(const std::vector<std::size_t>& indexes);
    // After StoreChannel's items are committed: queueing and page archiving.
    void FinishStoredItems(int channelAttributes);
    // The favicon's file in the icons folder, downloaded when missing (unless the URL gave nothing
    // within the last day); sets iconUrl and iconFile.
    void FetchFavicon();

    // Row loop: `row` runs once per row of the statement, with FieldText reading that row. A loop
    // may run a nested query (the engine keeps the outer rows). False when the statement failed
    // (recorded as above, shown when showErrors).
    bool ForEachRow(const CUtf8String& sql, const std::function<void()>& row, bool showErrors = false);
    CUtf8String FieldText(int index);

    CFeedChannel m_channel;
    std::vector<CFeedItem> m_items;
    int m_channelInserted = 0;
    std::uint16_t m_status = kStatusOk;
    CUtf8String m_errorText;
    int m_parseDepth = 0;
    // The parse's error text while the items in hand came from a partial document; else empty.
    CUtf8String m_partialDocumentError;
    CFeedValidators m_fetchValidators;
    CFeedValidators m_responseValidators;
    bool m_notModified = false;
    bool m_refreshedBefore = false;
    bool m_feedDocument = false;
    CUtf8String m_databaseFile;
    const std::atomic<bool>* m_abortFlag = nullptr;
    uActiveXDataObjectExt m_engine;
    IEnclosureDownloadPort* m_downloadManager = nullptr;
    CPageFetchPool* m_pageFetches = nullptr;
    std::list<CUtf8String> m_newTitles;
    // StoreChannel's working lists (see FindTorrentLinks and StoreEnclosureRow).
    std::vector<CUtf8String> m_torrentLinks;
    std::vector<PendingDownload> m_pendingDownloads;
    KnownRows m_known;
    struct StoreStatements
    {
        uBoundStatement itemInsert;
        uBoundStatement enclosureInsert;
        uBoundStatement enclosureFlag;
        uBoundStatement channelRefreshed;
    };
    StoreStatements m_store;
};

// Creates a fetch's own temporary file: the MD5 of the URL in the temp folder, or the first of
// "<digest>.1", "<digest>.2", ... that does not exist yet. Created exclusively, so that two fetches
// of one URL at the same moment cannot both take the same name. False when the temp folder cannot
// be used, with `error` saying why.
bool ReserveTemporaryFile(const CUtf8String& url, CDiskFile& out, CUtf8String& error);
