#pragma once

// The main frame's private messages: the one table that the engine (which posts from its threads)
// and the window layer (which sends from its views and handles everything on the UI thread) share.
// The numbers are the frame's message table, relative to the application range at 0x8000; two lie
// just below it. They never change: tests and the single-instance hand-over rely on them.
namespace FrameMessages
{

constexpr unsigned kAppBase = 0x8000;

constexpr unsigned WM_APP_OPEN_ITEM = kAppBase - 2;
constexpr unsigned WM_APP_FEED_REFRESHED = kAppBase - 1;
constexpr unsigned WM_APP_ADD_SUBSCRIPTION_TO_LIST = kAppBase + 0x01;
constexpr unsigned WM_APP_TREE_DBLCLK = kAppBase + 0x05;
constexpr unsigned WM_APP_TREE_SELCHANGED = kAppBase + 0x07;
constexpr unsigned WM_APP_REFRESH_CHANNEL = kAppBase + 0x09;
constexpr unsigned WM_APP_UNSUBSCRIBE = kAppBase + 0x0A;
constexpr unsigned WM_APP_CHANNEL_PROPERTIES = kAppBase + 0x0B;
constexpr unsigned WM_APP_ITEM_CLICKED = kAppBase + 0x0C;
constexpr unsigned WM_APP_TREE_RENAMED = kAppBase + 0x0D;
constexpr unsigned WM_APP_MARK_ALL_READ = kAppBase + 0x0E;
constexpr unsigned WM_APP_NEW_CHANNEL = kAppBase + 0x0F;
constexpr unsigned WM_APP_NEW_FOLDER = kAppBase + 0x10;
constexpr unsigned WM_APP_ITEM_KEYDOWN = kAppBase + 0x12;
constexpr unsigned WM_APP_ADD_NEW_LIST = kAppBase + 0x13;
constexpr unsigned WM_APP_REMOVE_LIST = kAppBase + 0x14;
constexpr unsigned WM_APP_COMPACT_LIST = kAppBase + 0x15;
constexpr unsigned WM_APP_OPEN_LIST = kAppBase + 0x16;
constexpr unsigned WM_APP_FIND = kAppBase + 0x1A;
constexpr unsigned WM_APP_REMOVE_OUTDATED = kAppBase + 0x1C;
constexpr unsigned WM_APP_NEW_ARRIVALS = kAppBase + 0x1D;
constexpr unsigned WM_APP_MOVE_CHANNEL = kAppBase + 0x1F;
constexpr unsigned WM_APP_SETTINGS_CHANGED = kAppBase + 0x20;
constexpr unsigned WM_APP_DELETE_ITEM = kAppBase + 0x21;
constexpr unsigned WM_APP_ARCHIVE_ITEM = kAppBase + 0x22;
constexpr unsigned WM_APP_DOWNLOAD_ATTACHMENT_NOW = kAppBase + 0x23;
constexpr unsigned WM_APP_DOWNLOAD_ATTACHMENT_LATER = kAppBase + 0x24;
constexpr unsigned WM_APP_RESTORE_WINDOW = kAppBase + 0x25;
constexpr unsigned WM_APP_NEW_WATCH = kAppBase + 0x26;
constexpr unsigned WM_APP_REFRESH_WATCH = kAppBase + 0x27;
constexpr unsigned WM_APP_WATCH_PROPERTIES = kAppBase + 0x28;
constexpr unsigned WM_APP_SUBSCRIBE_URL = kAppBase + 0x29;
constexpr unsigned WM_APP_VIEW_SOURCE = kAppBase + 0x2A;
constexpr unsigned WM_APP_LIST_EXPANDING = kAppBase + 0x2B;
constexpr unsigned WM_APP_STATUS_TEXT = kAppBase + 0x2D;
constexpr unsigned WM_APP_BROWSE_TORRENT_FILE = kAppBase + 0x2E;
constexpr unsigned WM_APP_OPEN_RSS_FILE = kAppBase + 0x2F;
constexpr unsigned WM_APP_OPEN_OPML_FILE = kAppBase + 0x30;
constexpr unsigned WM_APP_OPEN_TORRENT_FILE = kAppBase + 0x31;
constexpr unsigned WM_APP_PAGE_FEEDS = kAppBase + 0x32;
constexpr unsigned WM_APP_STATUS_IDLE = kAppBase + 0x34;
constexpr unsigned WM_APP_EDIT_PERSONAL_SETTINGS = kAppBase + 0x35;
constexpr unsigned WM_APP_VERSION_CHECKED = kAppBase + 0x3C;
constexpr unsigned WM_APP_OPEN_DIRECTORY_COLLECTION = kAppBase + 0x45;
constexpr unsigned WM_APP_ADD_DIRECTORY_SERVICE = kAppBase + 0x46;
constexpr unsigned WM_APP_DIRECTORY_SAVED = kAppBase + 0x47;
constexpr unsigned WM_APP_REFRESH_DIRECTORY = kAppBase + 0x48;

} // namespace FrameMessages
