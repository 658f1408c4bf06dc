/*
 * Fixed numeric identifiers for the menu, tool bar and context-menu commands, grouped by where
 * each command appears. Each number here belongs to one constant only. The language range, 28416
 * to 28671, overlaps none of the single commands, so a language command can be told from any other
 * by its range alone.
 */
#pragma once

// The command numbers of the program's menus and tool bars. They never change: the menu resources
// name them, and language packs translate menus by them.
namespace FrameCommandIds
{

// Main menu and main tool bar.
constexpr unsigned kFileSave = 129;
// Distinct from the tray menu's kPreference (158): the two menus send different numbers.
constexpr unsigned kPreferences = 136;
constexpr unsigned kNewChannel = 147;
constexpr unsigned kNewFolder = 148;
constexpr unsigned kNewList = 149;
constexpr unsigned kCheckForUpdate = 153;
constexpr unsigned kWebSite = 154;
constexpr unsigned kDownloadManager = 159;
constexpr unsigned kLibraryFolder = 160;
constexpr unsigned kMyMusic = 161;
constexpr unsigned kMyMovie = 162;
constexpr unsigned kBrowseDirectory = 216;
constexpr unsigned kFrequentQuestions = 223;
constexpr unsigned kLookForFeeds = 224;
constexpr unsigned kBitTorrentManager = 243;
constexpr unsigned kBrowserBar = 252;
constexpr unsigned kNewSubscription = 32770;
constexpr unsigned kImport = 32771;
constexpr unsigned kExport = 32772;
constexpr unsigned kDelete = 32774;
constexpr unsigned kRefreshNow = 32776;
constexpr unsigned kOpenUrl = 32785;
constexpr unsigned kDownloadNow = 32791;
constexpr unsigned kFind = 32792;
constexpr unsigned kRemoveAllOutdated = 32798;
constexpr unsigned kExportPodcast = 32812;
// kFilterAll through kFilterDownloadable are consecutive, 32830 to 32834.
constexpr unsigned kFilterAll = 32830;
constexpr unsigned kFilterRead = 32831;
constexpr unsigned kFilterUnread = 32832;
constexpr unsigned kFilterArchived = 32833;
constexpr unsigned kFilterDownloadable = 32834;
constexpr unsigned kEditCopy = 57634;
constexpr unsigned kEditCut = 57635;
constexpr unsigned kEditPaste = 57637;
constexpr unsigned kAppAbout = 57664;
constexpr unsigned kAppExit = 57665;

// Tray menu.
constexpr unsigned kRestore = 157;
// Distinct from the main menu's kPreferences (136).
constexpr unsigned kPreference = 158;

// Combo tool bar controls.
constexpr unsigned kSearchCombo = 173;
constexpr unsigned kListCombo = 174;

// Subscription tree context menus.
constexpr unsigned kTreeRefresh = 133;
constexpr unsigned kTreeUnsubscribe = 134;
constexpr unsigned kTreeProperties = 135;
constexpr unsigned kTreeOpenNode = 137;
constexpr unsigned kTreeCloseNode = 138;
constexpr unsigned kTreeCreateFolder = 139;
constexpr unsigned kTreeRename = 140;
constexpr unsigned kTreeRemove = 141;
constexpr unsigned kTreeNewChannel = 142;
constexpr unsigned kTreeOpenList = 143;
constexpr unsigned kTreeAddNewList = 144;
constexpr unsigned kTreeRemoveList = 145;
constexpr unsigned kTreeCompactList = 146;
constexpr unsigned kTreeAddSubscription = 150;
constexpr unsigned kTreeNewWatch = 155;
// kTreeRefreshWatch (176) and kTreeRefresh (133) are separate from the main menu's kRefreshNow
// (32776).
constexpr unsigned kTreeRefreshWatch = 176;
constexpr unsigned kTreeWatchProperties = 215;
constexpr unsigned kTreeViewSource = 217;
constexpr unsigned kTreeRefreshDirectory = 219;
constexpr unsigned kTreeSubscribeNow = 220;
constexpr unsigned kTreeMarkAllRead = 32768;
constexpr unsigned kTreeRemoveOutdated = 32795;
constexpr unsigned kTreeAddDirectoryService = 32835;
constexpr unsigned kTreeOpenDirectoryCollection = 32836;
constexpr unsigned kTreeRemoveDirectory = 32841;

// Item list context menus.
constexpr unsigned kItemDownloadLater = 209;
constexpr unsigned kItemDisplayOriginal = 212;
constexpr unsigned kItemDelete = 213;
constexpr unsigned kItemArchive = 241;
// The item list's Download Now (242) is a different number from the main menu's kDownloadNow
// (32791).
constexpr unsigned kItemDownloadNow = 242;

// Download manager window context menu.
constexpr unsigned kTransferCancel = 207;
// kTransferCancel, kTransferStop and kTransferDelete are three separate commands.
constexpr unsigned kTransferDelete = 208;
constexpr unsigned kTransferLaunch = 236;
constexpr unsigned kTransferStop = 237;
constexpr unsigned kTransferStart = 239;
constexpr unsigned kTransferShowLocation = 240;

// Browser pane tool bar.
constexpr unsigned kBrowserBack = 5000;
// The browser tool bar's block starts at 5000, below the language range and above every other low
// number.
constexpr unsigned kBrowserForward = 5001;
constexpr unsigned kBrowserStop = 5002;
constexpr unsigned kBrowserRefresh = 5003;
constexpr unsigned kBrowserHome = 5004;
constexpr unsigned kBrowserSearch = 5005;
constexpr unsigned kBrowserSendEmail = 5008;

// One command per installed interface language.
constexpr unsigned kLanguageFirst = 0x6F00;
// Inclusive: 0x6FFF - 0x6F00 + 1 gives 256 numbers, so at most 256 languages get a command each.
constexpr unsigned kLanguageLast = 0x6FFF;

} // namespace FrameCommandIds
