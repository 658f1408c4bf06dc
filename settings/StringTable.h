#pragma once

// User-visible texts by their string-table number, kept in one table so that an interface language
// can replace them by number. The built-in table is the English one.

#include "foundation/text/CUtf8String.h"

#include <map>
#include <string>
#include <vector>

constexpr unsigned kIdsDocumentTemplate = 128;   // window title, ..., registry file type name
constexpr unsigned kIdsDirectoryRoot = 130;      // "Yellow Page"
constexpr unsigned kIdsTimeout5Minutes = 2129;   // "5 min." (the time-out choices of the preferences)
constexpr unsigned kIdsInterval30Minutes = 2131; // "30 min." (the download scheduler's intervals)
constexpr unsigned kIdsInterval1Hour = 2132;
constexpr unsigned kIdsInterval2Hours = 2133;
constexpr unsigned kIdsInterval4Hours = 2134;
constexpr unsigned kIdsInterval8Hours = 2135;
constexpr unsigned kIdsTimeout15Seconds = 2136;
constexpr unsigned kIdsTimeout30Seconds = 2137;
constexpr unsigned kIdsTimeout5Seconds = 2138;
constexpr unsigned kIdsTimeout1Minute = 2139;
constexpr unsigned kIdsUnitMinute = 2140;       // "minute"
constexpr unsigned kIdsUnitHour = 2141;         // "hour"
constexpr unsigned kIdsUnitDays = 2142;         // "days"
constexpr unsigned kIdsDirectoryService = 3000; // "News Feeds Directory Service"
constexpr unsigned kIdsParseFailed = 3001;      // "Failed to load/parse XML Document"
constexpr unsigned kIdsDirectoryLoadFailed = 3002;
constexpr unsigned kIdsNotADirectoryUrl = 3003;
constexpr unsigned kIdsDirectoryDownloadFailed = 3004;
constexpr unsigned kIdsEnterFeedUrl = 3005;
constexpr unsigned kIdsEnterWatchTitle = 3006;
constexpr unsigned kIdsEnterWatchKeywords = 3007;
constexpr unsigned kIdsInvalidOpml = 3008;
constexpr unsigned kIdsDownloadFailed = 3009;        // "Failed to download %s"
constexpr unsigned kIdsFeedAlreadySubscribed = 3010; // "The specified newsfeed URL is already in ..."
constexpr unsigned kIdsTreeFileUnreadable = 3011;    // "Failed to load configuration file."
constexpr unsigned kIdsDatabaseMissing = 3012;
constexpr unsigned kIdsConfirmUnsubscribe = 3014;
constexpr unsigned kIdsConfirmDeleteDatabase = 3015;
constexpr unsigned kIdsConfirmRemove = 3016;
constexpr unsigned kIdsCannotRemoveChannel = 3017;
constexpr unsigned kIdsUpdateAvailable = 3018;
constexpr unsigned kIdsSpecifiedDatabaseMissing = 3019;
constexpr unsigned kIdsDatabaseNameEmpty = 3020;
constexpr unsigned kIdsSearchPhraseEmpty = 3021;
constexpr unsigned kIdsSearchNoResult = 3022;
constexpr unsigned kIdsOnlyOpmlOutline = 3023;
constexpr unsigned kIdsNormalWebPage = 3024;
constexpr unsigned kIdsUnknownFormat = 3025;
constexpr unsigned kIdsCannotRename = 3026;
constexpr unsigned kIdsNoFeedsOnPage = 3027;
constexpr unsigned kIdsNoMediaToPlay = 3029;
constexpr unsigned kIdsCreatePlaylist = 3030;
constexpr unsigned kIdsDirectoryMissing = 3032;
constexpr unsigned kIdsRestartToSwitchLanguage = 3033;
constexpr unsigned kIdsNoLimit = 3034;
constexpr unsigned kIdsImportRssCaption = 3035;
constexpr unsigned kIdsAddressBand = 3045;
constexpr unsigned kIdsInvalidEmail = 3055;
constexpr unsigned kIdsMailSent = 3056;
constexpr unsigned kIdsMailFailed = 3057;
constexpr unsigned kIdsMailServerInvalid = 3059; // "%s": the SMTP server field
constexpr unsigned kIdsConfirmRemoveFiles = 3058;
// The program's own files that could not be written or read whole:
constexpr unsigned kIdsFileNotSaved = 3070;       // "The file %s could not be saved."
constexpr unsigned kIdsFileNotReadWhole = 3071;   // "The file %s could not be read whole."
constexpr unsigned kIdsFileKeptAs = 3072;         // "It was kept as %s."
constexpr unsigned kIdsFileNotWrittenOver = 3073; // "It could not be set aside and will not be written over."
constexpr unsigned kIdsTreeRebuilt = 3074;        // "The subscription tree was made anew ... %s."
constexpr unsigned kIdsQueueEntriesRead = 3075;   // "%s entries could be read from it and are kept."
// Subscribing to an address that gives no feed, and the status text while one is fetched:
constexpr unsigned kIdsNotAFeed = 3076;              // "%s is not a feed"
constexpr unsigned kIdsNoFeedChannel = 3077;         // why: no feed's document element
constexpr unsigned kIdsSubscribeAnyway = 3078;       // the question after the reason
constexpr unsigned kIdsSubscribing = 3079;           // "Subscribing to %s ..."
constexpr unsigned kIdsSearchResultsStatus = 3080;   // the status bar while search results are shown
constexpr unsigned kIdsSearchResultsTitle = 3081;    // the window title then
constexpr unsigned kIdsDirectoryEmpty = 3082;        // the empty "Yellow Page" branch's one item
constexpr unsigned kIdsSubscriptionCancelled = 3083; // "Subscribing to %s was cancelled."
// The main tool bar's tips:
constexpr unsigned kIdsNewSubscription = 3100;
constexpr unsigned kIdsRefreshNow = 3101;
constexpr unsigned kIdsFind = 3102;
constexpr unsigned kIdsCut = 3103;
constexpr unsigned kIdsCopy = 3104;
constexpr unsigned kIdsPaste = 3105;
constexpr unsigned kIdsDelete = 3106;
constexpr unsigned kIdsDownloadManager = 3107;
constexpr unsigned kIdsPreferences = 3108;
constexpr unsigned kIdsAbout = 3109;
// The search bar:
constexpr unsigned kIdsSearchListTip = 3110;
constexpr unsigned kIdsSearchIn = 3111;
// The browser window's tool bar:
constexpr unsigned kIdsBrowserBack = 3112;
constexpr unsigned kIdsBrowserForward = 3113;
constexpr unsigned kIdsBrowserStop = 3114;
constexpr unsigned kIdsBrowserRefresh = 3115;
constexpr unsigned kIdsBrowserHome = 3116;
constexpr unsigned kIdsBrowserSearch = 3117;
constexpr unsigned kIdsBrowserPrint = 3118;
constexpr unsigned kIdsBrowserSendEmail = 3119;
// The directory browser's menus (with kIdsRefreshNow):
constexpr unsigned kIdsRemoveDirectory = 3120;
constexpr unsigned kIdsSubscribeNow = 3121;
constexpr unsigned kIdsViewSource = 3122;
// The search dialog's choices:
constexpr unsigned kIdsMatchContains = 3123;
constexpr unsigned kIdsMatchStartsWith = 3124;
constexpr unsigned kIdsMatchEndsWith = 3125;
constexpr unsigned kIdsFieldAny = 3126;
constexpr unsigned kIdsFieldTitleAndDescription = 3127;
// Also the item list's headings:
constexpr unsigned kIdsTitle = 3128;
constexpr unsigned kIdsDescription = 3129;
constexpr unsigned kIdsAuthor = 3130;
constexpr unsigned kIdsCategory = 3131;
constexpr unsigned kIdsFieldDownload = 3132;
constexpr unsigned kIdsPublishDate = 3133;
// The import list's headings:
constexpr unsigned kIdsFeedTitle = 3134;
constexpr unsigned kIdsFeedDescription = 3135;
constexpr unsigned kIdsFeedLink = 3136;
constexpr unsigned kIdsFeedPage = 3137;
constexpr unsigned kIdsAboutVersion = 3138; // "Version %s", in the About box
// Under an item's description too large to show whole; %s: the kilobytes shown.
constexpr unsigned kIdsDescriptionCut = 3190;
// The Preferences sheet's refusal of a number, and the names of its number fields:
constexpr unsigned kIdsNumberOutOfRange = 3160; // "%s: please enter a whole number from %d to %d."
constexpr unsigned kIdsFieldRefreshRate = 3161;
constexpr unsigned kIdsFieldPurgeDays = 3162;
constexpr unsigned kIdsFieldFreeSpace = 3163;
constexpr unsigned kIdsFieldProxyPort = 3164;
constexpr unsigned kIdsFieldListenPortFrom = 3165;
constexpr unsigned kIdsFieldListenPortTo = 3166;
// The Preferences sheet: its pages, the text of a node without a page, its buttons.
constexpr unsigned kIdsPageGeneral = 3200;
constexpr unsigned kIdsPageDownload = 3201;
constexpr unsigned kIdsPageDatabase = 3202;
constexpr unsigned kIdsPageProxy = 3203;
constexpr unsigned kIdsPagePodcast = 3204;
constexpr unsigned kIdsPageTorrent = 3205;
constexpr unsigned kIdsPagePersonal = 3206;
constexpr unsigned kIdsSelectChildPage = 3207;
constexpr unsigned kIdsOk = 3208;
constexpr unsigned kIdsCancel = 3209;
// The status bar's texts while feeds and downloads run; %s: the link, feed or list.
constexpr unsigned kIdsStatusDownloading = 3210;
constexpr unsigned kIdsStatusCheckingFeed = 3211;
constexpr unsigned kIdsStatusCompacting = 3212;
constexpr unsigned kIdsStatusRemovingOutdated = 3213;
constexpr unsigned kIdsStatusDone = 3214;
constexpr unsigned kIdsStatusRemoveOutdatedFailed = 3215;
// The Preferences' database page when an engine plug-in cannot tell about itself.
constexpr unsigned kIdsEngineNotLoaded = 3216;
constexpr unsigned kIdsEngineWithoutInfo = 3217;
// A queued transfer's states, in the order of their numbers (kIdsTransferNew + state).
constexpr unsigned kIdsTransferNew = 3220;
constexpr unsigned kIdsTransferQueued = 3221;
constexpr unsigned kIdsTransferDownloading = 3222;
constexpr unsigned kIdsTransferDownloaded = 3223;
constexpr unsigned kIdsTransferComplete = 3224;
constexpr unsigned kIdsTransferStopped = 3225;
constexpr unsigned kIdsTransferFailed = 3226;
constexpr unsigned kIdsTransferCancelled = 3227;
constexpr unsigned kIdsTransferOutdated = 3228;
constexpr unsigned kIdsTransferDuplicated = 3229;
// The Download Manager's headings.
constexpr unsigned kIdsColumnFile = 3230;
constexpr unsigned kIdsColumnFeed = 3231;
constexpr unsigned kIdsColumnProgress = 3232;
constexpr unsigned kIdsColumnSource = 3233;
constexpr unsigned kIdsColumnPercent = 3234; // "%", the BitTorrent window's
// A torrent's states, in the order of their numbers (kIdsTorrentQueued + state).
constexpr unsigned kIdsTorrentQueued = 3235;
constexpr unsigned kIdsTorrentChecking = 3236;
constexpr unsigned kIdsTorrentConnecting = 3237;
constexpr unsigned kIdsTorrentMetadata = 3238;
constexpr unsigned kIdsTorrentDownloading = 3239;
constexpr unsigned kIdsTorrentFinished = 3240;
constexpr unsigned kIdsTorrentSeeding = 3241;
constexpr unsigned kIdsTorrentAllocating = 3242;
// The BitTorrent window's headings, tabs and summary.
constexpr unsigned kIdsColumnFileName = 3245;
constexpr unsigned kIdsColumnSize = 3246;
constexpr unsigned kIdsColumnRateDown = 3247;
constexpr unsigned kIdsColumnRateUp = 3248;
constexpr unsigned kIdsColumnTimeLeft = 3249;
constexpr unsigned kIdsColumnSeedPeer = 3250;
constexpr unsigned kIdsColumnRatio = 3251;
constexpr unsigned kIdsColumnHealth = 3252;
constexpr unsigned kIdsColumnStatus = 3253;
constexpr unsigned kIdsColumnName = 3254;
constexpr unsigned kIdsColumnValue = 3255;
constexpr unsigned kIdsColumnTrackerUrl = 3256;
constexpr unsigned kIdsColumnTier = 3257;
constexpr unsigned kIdsColumnAddress = 3258;
constexpr unsigned kIdsColumnPeerDown = 3259;
constexpr unsigned kIdsColumnPeerUp = 3260;
constexpr unsigned kIdsColumnDownloaded = 3261;
constexpr unsigned kIdsColumnUploaded = 3262;
constexpr unsigned kIdsTabSummary = 3263;
constexpr unsigned kIdsTabTrackers = 3264;
constexpr unsigned kIdsTabFiles = 3265;
constexpr unsigned kIdsTabPeers = 3266;
constexpr unsigned kIdsSummaryTorrent = 3267;
constexpr unsigned kIdsSummaryLocation = 3268;
constexpr unsigned kIdsSummaryInfoHash = 3269;
constexpr unsigned kIdsSummaryPieceSize = 3270;
constexpr unsigned kIdsSummaryTotalSize = 3271;
constexpr unsigned kIdsSummaryComments = 3272;
constexpr unsigned kIdsSummaryTrackers = 3273;
constexpr unsigned kIdsSummaryProgress = 3274;
constexpr unsigned kIdsSummaryRemaining = 3275;
constexpr unsigned kIdsSummaryDownloaded = 3276;
constexpr unsigned kIdsSummaryUploaded = 3277;
constexpr unsigned kIdsSummaryDownloadRate = 3278;
constexpr unsigned kIdsSummaryUploadRate = 3279;
constexpr unsigned kIdsBytes = 3280;
// What an empty download list says.
constexpr unsigned kIdsListEmpty = 3285;
// The file dialogs' titles and filters (a filter's description; its patterns stay).
constexpr unsigned kIdsFileOpenTitle = 3290;
constexpr unsigned kIdsFileSaveTitle = 3291;
constexpr unsigned kIdsFilterAllFiles = 3292;
constexpr unsigned kIdsFilterTorrent = 3293;
constexpr unsigned kIdsFilterOutlineFiles = 3294;
constexpr unsigned kIdsFilterWebPage = 3295;
constexpr unsigned kIdsFilterFeed = 3296;
constexpr unsigned kIdsFilterOutline = 3297;
constexpr unsigned kIdsIdleMessage = 57345; // "Ready"
// "Please enter an integer.", under the application framework's number.
constexpr unsigned kIdsEnterInteger = 61712;

// The text of a string-table entry; empty for an unknown number.
CUtf8String LoadResourceString(unsigned id);

// The entry with its first "%s" replaced by `argument` as it stands: the text is never used as a
// printf format, so a replaced text with other specifiers cannot reach a formatter.
CUtf8String FormatResourceString(unsigned id, const CUtf8String& argument);

// An interface language's texts by number, used in place of the built-in ones from now on (a number
// it lacks keeps the built-in text); an empty table brings the built-in texts back. Other threads
// may load texts meanwhile: each load sees either the old table or the new one, whole.
void SetResourceStringOverrides(std::map<unsigned, std::string> texts);
// The built-in (English) text of an entry, whatever language is in use; empty for an unknown number.
CUtf8String LoadBuiltInResourceString(unsigned id);
// The numbers of the built-in table, in ascending order.
std::vector<unsigned> GetBuiltInResourceStringIds();
