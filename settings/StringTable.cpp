/*
 * Keeps the program's English interface texts in one fixed table keyed by string-table number,
 * with an optional replacement table for another language on top. LoadResourceString checks the
 * replacement table first and falls back to the built-in entry. FormatResourceString adds a
 * one-argument fill-in on top of that lookup. SetResourceStringOverrides swaps the replacement
 * table for a new one under a mutex, and readers only copy the shared pointer under that mutex. A
 * reader then keeps using its copy, even if a new language is installed while it is still reading.
 */
#include "settings/StringTable.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace
{

// One built-in text and its number. The numbers are the kIds constants, so a language file keyed
// by the same numbers replaces exactly these entries.
struct StringTableEntry
{
    // Matched against the caller's number by a linear scan; if a number appeared twice, the first
    // entry would win.
    unsigned id;
    // A string literal, so it lives for the whole program and a CUtf8String can be built from it
    // at any time.
    const char* text;
};

// The English texts, not in ascending number order (3059 comes before 3058, and 3075 before 3074),
// so anything needing order must sort. A "%s" in a text is the slot that FormatResourceString
// fills; other specifiers such as "%d" are left as written.
constexpr StringTableEntry kStringTable[] = {
    {kIdsDocumentTemplate,
     "Quenlark\n\nQuenlark\nQuenlark Files (*.opml)\n.opml\nQuenlark.Document\nQuenlark Document"},
    {kIdsDirectoryRoot, "Yellow Page"},
    {kIdsTimeout5Minutes, "5 min."},
    {kIdsInterval30Minutes, "30 min."},
    {kIdsInterval1Hour, "1 hour"},
    {kIdsInterval2Hours, "2 hour"},
    {kIdsInterval4Hours, "4 hour"},
    {kIdsInterval8Hours, "8 hour"},
    {kIdsTimeout15Seconds, "15 sec."},
    {kIdsTimeout30Seconds, "30 sec."},
    {kIdsTimeout5Seconds, "5 sec."},
    {kIdsTimeout1Minute, "1 min."},
    {kIdsUnitMinute, "minute"},
    {kIdsUnitHour, "hour"},
    {kIdsUnitDays, "days"},
    {kIdsDirectoryService, "News Feeds Directory Service"},
    {kIdsParseFailed, "Failed to load/parse XML Document"},
    {kIdsDirectoryLoadFailed, "Failed to load directory info from %s"},
    {kIdsNotADirectoryUrl, "%s is not a valid feed directory URL."},
    {kIdsDirectoryDownloadFailed, "Can not download the directory URL from %s."},
    {kIdsEnterFeedUrl, "Please enter news feed URL."},
    {kIdsEnterWatchTitle, "Please enter news watch title."},
    {kIdsEnterWatchKeywords, "Please enter news watch keyword(s)."},
    {kIdsInvalidOpml, "Invalid OPML Document"},
    {kIdsDownloadFailed, "Failed to download %s"},
    {kIdsFeedAlreadySubscribed, "The specified newsfeed URL is already in subcription collection. "},
    {kIdsTreeFileUnreadable, "Failed to load configuration file."},
    {kIdsDatabaseMissing, "Database file does not exist."},
    {kIdsConfirmUnsubscribe, "Are you sure you want to unsubscribe '%s'?"},
    {kIdsConfirmDeleteDatabase, "Are you sure you want to delete database '%s'"},
    {kIdsConfirmRemove, "Are you sure you want to remove '%s'?"},
    {kIdsCannotRemoveChannel, "You can not remove the channel '%s'."},
    {kIdsUpdateAvailable, "A new update is available. Do you want to download now?"},
    {kIdsSpecifiedDatabaseMissing, "Specified database (%s) does not exist."},
    {kIdsDatabaseNameEmpty, "Database filename is empty."},
    {kIdsSearchPhraseEmpty, "Search phrase can not be empty."},
    {kIdsSearchNoResult, "Your search for \"%s\" return 0 result."},
    {kIdsOnlyOpmlOutline, "%s contains only OPML outline information, instead of a RSS feed."},
    {kIdsNormalWebPage, "%s return a normal webpage, instead of a RSS feed."},
    {kIdsUnknownFormat, "%s return a document with unknow format, instead of a RSS feed."},
    {kIdsCannotRename, "Unexpected error to modify \"%s\"."},
    {kIdsNoFeedsOnPage, "This page does not contain any RSS feeds."},
    {kIdsNoMediaToPlay, "No downloaded media available for playing."},
    {kIdsCreatePlaylist,
     "Please manually create a playlist named \"Quenlark\" in iTunes' Library, and try again."},
    {kIdsDirectoryMissing, "The directory %s does not exist."},
    {kIdsRestartToSwitchLanguage, "Please restart Quenlark"},
    {kIdsNoLimit, "No Limit"},
    {kIdsImportRssCaption, "Import RSS From File ..."},
    {kIdsAddressBand, "  Address "},
    {kIdsSearchResultsStatus, "Search results for \"%s\""},
    {kIdsSearchResultsTitle, "Quenlark - Search results for \"%s\""},
    {kIdsDirectoryEmpty, "Empty: double-click here or choose Feeds > Browse"},
    {kIdsInvalidEmail, "Your email address is not valid."},
    {kIdsMailSent, "Mail sent successfully"},
    {kIdsMailFailed, "Mail failed to deliver"},
    {kIdsMailServerInvalid,
     "The SMTP server \"%s\" is not valid: write a host name, or a host name and a port from 1 to 65535 "
     "(\"mail.example.com:2525\")."},
    {kIdsConfirmRemoveFiles, "Are you sure you want to remove the file(s) '%s'"},
    {kIdsFileNotSaved, "The file %s could not be saved."},
    {kIdsFileNotReadWhole, "The file %s could not be read whole."},
    {kIdsFileKeptAs, "It was kept as %s."},
    {kIdsFileNotWrittenOver, "It could not be set aside and will not be written over."},
    {kIdsQueueEntriesRead, "%s entries could be read from it and are kept."},
    {kIdsTreeRebuilt, "The subscription tree was made anew, with a list for every list database in %s."},
    {kIdsNotAFeed, "%s is not a feed"},
    {kIdsNoFeedChannel, "the document holds no RSS, RDF or Atom channel"},
    {kIdsSubscribeAnyway, "Subscribe to it all the same?"},
    {kIdsSubscribing, "Subscribing to %s ..."},
    {kIdsSubscriptionCancelled, "Subscribing to %s was cancelled."},
    {kIdsNewSubscription, "New Subscription"},
    {kIdsRefreshNow, "Refresh Now"},
    {kIdsFind, "Find"},
    {kIdsCut, "Cut"},
    {kIdsCopy, "Copy"},
    {kIdsPaste, "Paste"},
    {kIdsDelete, "Delete"},
    {kIdsDownloadManager, "Download Manager"},
    {kIdsPreferences, "Preferences"},
    {kIdsAbout, "About Quenlark"},
    {kIdsSearchListTip, "Search the list for the text"},
    {kIdsSearchIn, " in "},
    {kIdsBrowserBack, "Back"},
    {kIdsBrowserForward, "Forward"},
    {kIdsBrowserStop, "Stop"},
    {kIdsBrowserRefresh, "Refresh"},
    {kIdsBrowserHome, "Home"},
    {kIdsBrowserSearch, "Search"},
    {kIdsBrowserPrint, "Print"},
    {kIdsBrowserSendEmail, "Send email"},
    {kIdsRemoveDirectory, "Remove Directory"},
    {kIdsSubscribeNow, "Subscribe Now"},
    {kIdsViewSource, "View Source"},
    {kIdsMatchContains, "Contains"},
    {kIdsMatchStartsWith, "Starts with"},
    {kIdsMatchEndsWith, "Ends with"},
    {kIdsFieldAny, "Any Fields"},
    {kIdsFieldTitleAndDescription, "Title and Description"},
    {kIdsTitle, "Title"},
    {kIdsDescription, "Description"},
    {kIdsAuthor, "Author"},
    {kIdsCategory, "Category"},
    {kIdsFieldDownload, "Download"},
    {kIdsPublishDate, "Publish Date"},
    {kIdsFeedTitle, "Feed Title"},
    {kIdsFeedDescription, "Feed Description"},
    {kIdsFeedLink, "Feed Link"},
    {kIdsFeedPage, "Feed Page"},
    {kIdsAboutVersion, "Version %s"},
    {kIdsDescriptionCut, "This description is too large to show whole: only its first %s KB are shown."},
    {kIdsNumberOutOfRange, "%s: please enter a whole number from %d to %d."},
    {kIdsFieldRefreshRate, "Refresh Rate"},
    {kIdsFieldPurgeDays, "Purge age in days"},
    {kIdsFieldFreeSpace, "Minimum free space in MB"},
    {kIdsFieldProxyPort, "Proxy port"},
    {kIdsFieldListenPortFrom, "Listen port from"},
    {kIdsFieldListenPortTo, "Listen port to"},
    {kIdsPageGeneral, "General"},
    {kIdsPageDownload, "Download"},
    {kIdsPageDatabase, "Database"},
    {kIdsPageProxy, "Proxy"},
    {kIdsPagePodcast, "Podcast"},
    {kIdsPageTorrent, "Bittorrent"},
    {kIdsPagePersonal, "Personal"},
    {kIdsSelectChildPage, "Please select a child item of '%s'."},
    {kIdsOk, "OK"},
    {kIdsCancel, "Cancel"},
    {kIdsStatusDownloading, "Downloading %s"},
    {kIdsStatusCheckingFeed, "Checking Feed %s"},
    {kIdsStatusCompacting, "Compacting database %s"},
    {kIdsStatusRemovingOutdated, "Removing outdated feed from %s"},
    {kIdsStatusDone, "done"},
    {kIdsStatusRemoveOutdatedFailed, "Outdated feeds could not be removed from %s"},
    {kIdsEngineNotLoaded, "Can not load database engine. "},
    {kIdsEngineWithoutInfo, "Can not find GetInfo() in Engine. Serious error is suspected."},
    {kIdsTransferNew, "New"},
    {kIdsTransferQueued, "Queued"},
    {kIdsTransferDownloading, "Downloading"},
    {kIdsTransferDownloaded, "Downloaded"},
    {kIdsTransferComplete, "Complete"},
    {kIdsTransferStopped, "Stopped"},
    {kIdsTransferFailed, "Failed"},
    {kIdsTransferCancelled, "Cancelled"},
    {kIdsTransferOutdated, "Outdated"},
    {kIdsTransferDuplicated, "Duplicated"},
    {kIdsColumnFile, "File"},
    {kIdsColumnFeed, "Feed"},
    {kIdsColumnProgress, "Progress"},
    {kIdsColumnSource, "Source"},
    {kIdsColumnPercent, "%"},
    {kIdsTorrentQueued, "Queued"},
    {kIdsTorrentChecking, "Checking"},
    {kIdsTorrentConnecting, "Connecting"},
    {kIdsTorrentMetadata, "Metadata"},
    {kIdsTorrentDownloading, "Downloading"},
    {kIdsTorrentFinished, "Finished"},
    {kIdsTorrentSeeding, "Seeding"},
    {kIdsTorrentAllocating, "Allocating"},
    {kIdsColumnFileName, "File Name"},
    {kIdsColumnSize, "Size"},
    {kIdsColumnRateDown, "KB/s dn"},
    {kIdsColumnRateUp, "KB/s up"},
    {kIdsColumnTimeLeft, "Time Left"},
    {kIdsColumnSeedPeer, "Seed/Peer"},
    {kIdsColumnRatio, "U/D Radio"},
    {kIdsColumnHealth, "Health"},
    {kIdsColumnStatus, "Status"},
    {kIdsColumnName, "Name"},
    {kIdsColumnValue, "Value"},
    {kIdsColumnTrackerUrl, "Tracker URL"},
    {kIdsColumnTier, "Tier"},
    {kIdsColumnAddress, "Address:Port"},
    {kIdsColumnPeerDown, "Rate Dn"},
    {kIdsColumnPeerUp, "Rate Up"},
    {kIdsColumnDownloaded, "Downloaded"},
    {kIdsColumnUploaded, "Uploaded"},
    {kIdsTabSummary, "Summary"},
    {kIdsTabTrackers, "Trackers"},
    {kIdsTabFiles, "Files"},
    {kIdsTabPeers, "Peers"},
    {kIdsSummaryTorrent, "Torrent:"},
    {kIdsSummaryLocation, "Save Location:"},
    {kIdsSummaryInfoHash, "InfoHash:"},
    {kIdsSummaryPieceSize, "Piece Size:"},
    {kIdsSummaryTotalSize, "Total Files Size:"},
    {kIdsSummaryComments, "Comments:"},
    {kIdsSummaryTrackers, "Trackers:"},
    {kIdsSummaryProgress, "Progress:"},
    {kIdsSummaryRemaining, "Remaining:"},
    {kIdsSummaryDownloaded, "Total Downloaded:"},
    {kIdsSummaryUploaded, "Total Uploaded:"},
    {kIdsSummaryDownloadRate, "Average Download Rate:"},
    {kIdsSummaryUploadRate, "Average Upload Rate:"},
    {kIdsBytes, "%s bytes"},
    {kIdsListEmpty, "There are no items to show in this view."},
    {kIdsFileOpenTitle, "Open"},
    {kIdsFileSaveTitle, "Save As"},
    {kIdsFilterAllFiles, "All Files (*.*)"},
    {kIdsFilterTorrent, "Open Torrent File (*.torrent)"},
    {kIdsFilterOutlineFiles, "Subscription Outline Files (*.opml; *.xml)"},
    {kIdsFilterWebPage, "Current Webpage (*.htm; *.html)"},
    {kIdsFilterFeed, "News/Podcast Feed (*.rss)"},
    {kIdsFilterOutline, "Subscription Outlines (*.opml)"},
    {kIdsIdleMessage, "Ready"},
    {kIdsEnterInteger, "Please enter an integer."},
};

using StringOverrides = std::map<unsigned, std::string>;

// A function-local static is created on first use, and that creation is thread-safe, so the mutex
// exists before any caller in any file can lock it.
std::mutex& OverridesLock()
{
    static std::mutex lock;
    return lock;
}

// Replaced whole, never changed in place: a reader keeps the table it took.
std::shared_ptr<const StringOverrides>& Overrides()
{
    // Null while no language replaces the built-in texts. It is read or assigned only while
    // OverridesLock() is held.
    static std::shared_ptr<const StringOverrides> overrides;
    return overrides;
}

// Holds the lock only long enough to copy the pointer. The copy shares ownership, so the table it
// points to stays alive after the lock is released, even if a new table is installed meanwhile.
std::shared_ptr<const StringOverrides> CurrentOverrides()
{
    std::lock_guard<std::mutex> hold(OverridesLock());
    return Overrides();
}

} // namespace

// A language's text wins whenever the number is in its table, even when that text is empty.
// Numbers the language lacks fall back to the English entry, and unknown numbers give an empty
// string.
CUtf8String LoadResourceString(unsigned id)
{
    // The snapshot is const and is never changed after installation, so the lookup below runs
    // without the lock.
    if (const std::shared_ptr<const StringOverrides> overrides = CurrentOverrides())
    {
        const auto found = overrides->find(id);
        if (found != overrides->end())
            return CUtf8String(found->second.c_str());
    }
    // Reached when no language is installed or the installed one lacks this number.
    return LoadBuiltInResourceString(id);
}

// Ignores any installed language, so a caller can show or compare the English text next to a
// translation.
CUtf8String LoadBuiltInResourceString(unsigned id)
{
    for (const StringTableEntry& entry : kStringTable)
    {
        if (entry.id == id)
        {
            return CUtf8String(entry.text);
        }
    }
    // An unknown number gives an empty string rather than an error, and callers cannot tell the
    // two apart.
    return CUtf8String();
}

// Fills only the first "%s" of the current text (translated or built-in), copying the argument as
// plain text. For example, "Failed to download %s" with "a.rss" finds "%s" at 19 and yields
// "Failed to download a.rss". A second "%s" or a "%d" stays literally in the result.
CUtf8String FormatResourceString(unsigned id, const CUtf8String& argument)
{
    const CUtf8String text = LoadResourceString(id);
    // A negative position means the text has no slot. An empty or unknown entry also takes the
    // early return and gives an empty result.
    const int at = text.Find("%s");
    if (at < 0)
        return text;
    // The part before the slot; the text after it starts two characters later, past "%s".
    CUtf8String out(text.GetString(), 0, static_cast<unsigned>(at));
    out << argument << (text.GetString() + at + 2);
    return out;
}

// The map is taken by value and moved into the new table, so the caller's map is never shared.
void SetResourceStringOverrides(std::map<unsigned, std::string> texts)
{
    std::shared_ptr<const StringOverrides> table;
    // An empty map installs null rather than an empty table, which lets LoadResourceString skip
    // the lookup completely.
    if (!texts.empty())
        table = std::make_shared<const StringOverrides>(std::move(texts));
    // The table is built before the lock is taken, so the lock covers only the pointer swap. The
    // old table is freed when its last reader drops its copy.
    std::lock_guard<std::mutex> hold(OverridesLock());
    Overrides() = std::move(table);
}

// Lists only the built-in numbers, so numbers that appear only in a language table never show up
// here.
std::vector<unsigned> GetBuiltInResourceStringIds()
{
    std::vector<unsigned> ids;
    for (const StringTableEntry& entry : kStringTable)
        ids.push_back(entry.id);
    // Needed because the table is not in number order. A duplicated number would appear twice.
    std::sort(ids.begin(), ids.end());
    return ids;
}
