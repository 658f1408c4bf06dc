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
constexpr unsigned kIdsConfirmRemoveFiles = 3058;
constexpr unsigned kIdsSearchResultsStatus = 3071; // the status bar while search results are shown
constexpr unsigned kIdsSearchResultsTitle = 3072;  // the window title then
constexpr unsigned kIdsDirectoryEmpty = 3073;      // the empty "Yellow Page" branch's one item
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
