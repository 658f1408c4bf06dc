/*
 * Carries out what the frame does to one item-list row. Each entry point copies the row first,
 * does the quick UI work at once and posts the database, file and network work to the Pages,
 * Writes or Transfers lane of the frame's CItemWork. A posted job returns either nothing or a
 * follow-up closure that runs afterwards on the UI thread. Follow-ups find their row again by link
 * and list file through FindRow, and use the old index only as a hint. Each render carries a
 * number from NextPage, so only the newest render reaches the browser pane.
 */
#include "ui/core/items/ItemRendering.h"

#include "downloads/CPodcastPlayer.h"
#include "downloads/CTransferItem.h"
#include "feeds/CFeedStore.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "settings/CConfig.h"
#include "settings/StringTable.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IBrowserPanePort.h"
#include "ui/core/frame/IItemListPort.h"
#include "ui/core/frame/IStatusBarPort.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/frame/TreeLabels.h"
#include "ui/core/items/CItemViewEvents.h"
#include "ui/core/items/ItemAttachments.h"
#include "ui/core/items/ItemHtml.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/items/ItemPage.h"
#include "ui/core/items/ItemRows.h"
#include "ui/core/items/ShownCounts.h"
#include "web/IShellOpenPort.h"
#include "web/MediaTypes.h"

#include <cstdlib>
#include <list>

namespace
{

using FollowUp = CFrameWorkQueue::FollowUp;

// The state image of an archived page shown offline: the page reports no feeds.
constexpr int kArchivedPageStateImage = 1;

// Returns -1 when the frame has no item list pane; callers treat any negative row as nothing
// selected.
int GetSelectedRow(const CMainFrameCore& frame)
{
    const IItemListPort* list = frame.GetPanes().items;
    return list != nullptr ? list->GetSelectedRow() : -1;
}

// The row now holding the item: the hinted index when it still does, else the first that does.
int FindRow(const IItemListPort& list, const CUtf8String& link, const CUtf8String& listFile, int hint)
{
    // A null row counts as not holding the item, so a hint that no longer names a row falls
    // through to the scan.
    const auto holds = [&](int index) {
        const CItemRow* row = list.GetRow(index);
        return row != nullptr && RowHolds(*row, link, listFile);
    };
    if (holds(hint))
        return hint;
    // The scan runs from the top, so when two rows hold the same link under the same list file,
    // the first wins.
    for (int index = 0; index < list.GetRowCount(); ++index)
    {
        if (holds(index))
            return index;
    }
    // -1 when no row holds the item any more; callers then skip their row update.
    return -1;
}

// A copy of a row, for work that outlives the list's current rows.
bool CopyRow(const CMainFrameCore& frame, int index, CItemRow& out)
{
    const IItemListPort* list = frame.GetPanes().items;
    const CItemRow* row = list != nullptr ? list->GetRow(index) : nullptr;
    // Rows without a list database are refused here, so every caller that copies a row can open a
    // CFeedStore on its list file.
    if (row == nullptr || !row->listFile || row->listFile->empty())
        return false;
    // This is a full copy, so values taken from it stay valid after the list replaces its rows.
    out = *row;
    return true;
}

void OpenFolderOf(const CDiskFile& file)
{
    CUtf8String folder;
    // Nothing opens when the directory cannot be worked out.
    if (file.GetDirectory(folder))
        GetShellOpenPort().Open(folder);
}

// The channel title a feed is stored under (the archive keeps its pages in a folder of that name).
bool GetChannelTitle(CFeedStore& store, const CUtf8String& feed, CUtf8String& title)
{
    // ListChannels fills titles and feeds as parallel lists; the loop walks both in step and stops
    // at the end of the shorter one.
    std::list<CUtf8String> titles;
    std::list<CUtf8String> feeds;
    if (!store.ListChannels(titles, feeds))
        return false;
    auto listed = titles.begin();
    for (auto candidate = feeds.begin(); candidate != feeds.end() && listed != titles.end();
         ++candidate, ++listed)
    {
        if (!candidate->Equals(feed))
            continue;
        // The list shows a title with its unread count: exactly that suffix goes.
        title = *listed;
        // With 3 unread, "News (3)" becomes "News". With 0 unread, or a count that no longer
        // matches the label, the title is kept whole.
        const int unread = store.CountUnreadItems(feed);
        CUtf8String suffix;
        suffix << " (" << unread << ")";
        if (unread > 0 && title.EndsWith(suffix))
            title.Truncate(title.GetLength() - suffix.GetLength());
        return true;
    }
    // False when the feed is not among the listed channels.
    return false;
}

// The item's feed and the channel title it is stored under.
bool GetItemChannel(CFeedStore& store, const CUtf8String& link, CUtf8String& feed, CUtf8String& title)
{
    // This short-circuits: an empty feed skips the title lookup, and the result is false.
    return store.GetItemFeed(link, feed) && !feed.IsEmpty() && GetChannelTitle(store, feed, title);
}

bool GetArchivedPage(const CItemRow& row, CDiskFile& path)
{
    // A fresh store is opened on the row's list database, on the calling thread.
    CFeedStore store;
    store.SetDatabaseFile(RowListFile(row));
    CUtf8String feed;
    CUtf8String title;
    return GetItemChannel(store, RowLink(row), feed, title) &&
           CFeedStore::GetArchivedPagePath(RowLink(row), title, path);
}

// The UI side of a mark: the row shows as read, the item's feed node (wherever it stands) its
// new count, and so do the watches and the title.
void ShowItemRead(CMainFrameCore& frame, const CUtf8String& link, const CUtf8String& listFile, int hint,
                  const CUtf8String& feed, int unread)
{
    IItemListPort* list = frame.GetPanes().items;
    // The hint is the index the row had when the mark was posted.
    const int index = list != nullptr ? FindRow(*list, link, listFile, hint) : -1;
    if (index >= 0)
    {
        // The row is copied, changed and written back, because the list takes a whole row through
        // UpdateRow.
        CItemRow row = *list->GetRow(index);
        row.read = true;
        list->UpdateRow(index, row);
    }
    ITreePort* tree = frame.GetPanes().tree;
    if (tree == nullptr)
        return;
    // unread stays -1 when the feed could not be found, and then no tree node is relabelled.
    const TreeItem node = unread >= 0 ? FindFeedNode(*tree, listFile, feed) : kNoTreeItem;
    if (node != kNoTreeItem)
        tree->SetItemText(node, FeedLabel(BareFeedTitle(tree->GetItemText(node)), unread));
    // The watches and the window title are refreshed even when no row or node was found, as long
    // as a tree pane exists.
    UpdateWatchLabels(frame);
    UpdateWindowTitle(frame);
}

void MarkRowRead(CMainFrameCore& frame, int index)
{
    CItemRow row;
    // Rows already read post nothing, so rendering a read item again costs no database write.
    if (!CopyRow(frame, index, row) || row.read)
        return;
    const CUtf8String link = RowLink(row);
    const CUtf8String listFile = RowListFile(row);
    // The frame is captured by reference, so it must outlive the queued write and its follow-up.
    frame.GetItemWork().Writes().Post([&frame, link, listFile, index]() -> FollowUp {
        CFeedStore store;
        store.SetDatabaseFile(listFile);
        // When the mark fails, no follow-up is returned and the row keeps showing unread.
        if (!store.MarkItemRead(link))
            return nullptr;
        CUtf8String feed;
        int unread = -1;
        if (store.GetItemFeed(link, feed) && !feed.IsEmpty())
            unread = store.CountUnreadItems(feed);
        // Everything is captured by value, because this closure runs after the job has returned.
        return [&frame, link, listFile, index, feed, unread]() {
            ShowItemRead(frame, link, listFile, index, feed, unread);
        };
    });
}

void ShowRenderedItem(CMainFrameCore& frame, std::uint64_t page, const CUtf8String& html,
                      const CUtf8String& link, const CUtf8String& listFile, int hint, bool attachmentHere)
{
    // Older renders are dropped. Clicking two rows quickly posts pages n and n+1; if page n
    // finishes last, it is ignored here.
    if (!frame.GetItemWork().IsLatestPage(page))
        return;
    if (IBrowserPanePort* browser = frame.GetPanes().browser)
    {
        browser->WriteHtml(html);
        browser->SetAddressText(link);
    }
    IItemListPort* list = frame.GetPanes().items;
    // The browser is written even when the row has gone; only the image update needs the row.
    const int index = list != nullptr ? FindRow(*list, link, listFile, hint) : -1;
    if (index < 0)
        return;
    CItemRow row = *list->GetRow(index);
    // Only the attachment state comes from the job; the kind and the archive bit come from the row
    // as it is now.
    SetRowImage(row, attachmentHere);
    list->UpdateRow(index, row);
}

void SetArchiveFlag(CMainFrameCore& frame, int index, bool archived)
{
    IItemListPort* list = frame.GetPanes().items;
    CItemRow row;
    if (list == nullptr || !CopyRow(frame, index, row))
        return;
    CFeedStore store;
    store.SetDatabaseFile(RowListFile(row));
    CUtf8String feed;
    CUtf8String title;
    // Archiving needs the channel title, because the archive keeps its pages in a folder of that
    // name. Without the title the flag still changes, but no page is fetched.
    const bool known = GetItemChannel(store, RowLink(row), feed, title);
    if (archived && known)
    {
        // ArchiveItemPage runs here on the caller's thread, using the frame's fetch pool.
        store.SetPageFetchPool(frame.GetPageFetches());
        store.ArchiveItemPage(RowLink(row), title);
    }
    else if (!archived)
    {
        CDiskFile page;
        // The stored copy is deleted only when its path can be worked out from the link and the
        // title.
        if (known && CFeedStore::GetArchivedPagePath(RowLink(row), title, page))
            page.Delete();
    }
    // The row changes before the store does, so the list shows the new state at once; the
    // attribute write follows in the Writes lane.
    row.archived = archived ? 1 : 0;
    // The attachment state is read back from the current image bit, so only the archive part of
    // the image changes.
    SetRowImage(row, RowShowsAttachmentHere(row));
    list->UpdateRow(index, row);

    const CUtf8String link = RowLink(row);
    const CUtf8String listFile = RowListFile(row);
    frame.GetItemWork().Writes().Post([link, listFile, archived]() -> FollowUp {
        CFeedStore writer;
        writer.SetDatabaseFile(listFile);
        writer.SetItemAttributes(link, archived ? CFeedStore::kItemKeep : CFeedStore::kItemOrdinary);
        return nullptr;
    });
}

} // namespace

// Everything the job needs is copied out of the row now, because the row may change or go before
// the Pages lane runs the job.
void RenderItems(CMainFrameCore& frame, int index)
{
    CItemRow row;
    if (!CopyRow(frame, index, row))
        return;
    CItemWork& work = frame.GetItemWork();
    // Taking a new number now makes every earlier render stale for ShowRenderedItem.
    const std::uint64_t page = work.NextPage();
    const CUtf8String link = RowLink(row);
    const CUtf8String listFile = RowListFile(row);
    const CUtf8String enclosureUrl = RowEnclosureUrl(row);
    const CUtf8String title = row.title.c_str();
    const CUtf8String templateFolder = work.GetTemplateFolder();
    const int kind = RowKind(row);
    ITorrentEngine* engine = GetTorrentEngine(frame);
    work.Pages().Post([&frame, page, index, link, listFile, enclosureUrl, title, templateFolder, kind,
                       engine]() -> FollowUp {
        CFeedStore store;
        store.SetDatabaseFile(listFile);
        CFeedItem item;
        item.link = link;
        // The row's title is used when the store has no text for the item or its stored title is
        // empty.
        if (!store.LoadItemText(item) || item.title.IsEmpty())
            item.title = title;
        // The row's enclosure URL is set on the item before LoadEnclosure runs.
        item.enclosureUrl = enclosureUrl;
        store.LoadEnclosure(item);
        const CItemPageFields fields{item.title, item.description,
                                     GetEnclosureReference(kind, item.enclosureUrl, item.enclosureFile),
                                     link};
        const CUtf8String html = BuildItemPage(templateFolder, kind, fields);
        // The attachment state is checked inside the job too, because it may look on disk or ask
        // the torrent engine.
        const bool here = IsAttachmentHere(kind, item.enclosureUrl, item.enclosureFile, engine);
        return [&frame, page, html, link, listFile, index, here]() {
            ShowRenderedItem(frame, page, html, link, listFile, index, here);
        };
    });
    // The read mark is posted at once in the Writes lane, whether or not the render is ever shown.
    MarkRowRead(frame, index);
}

void OnItemClicked(CMainFrameCore& frame, bool onStateIcon)
{
    const int selected = GetSelectedRow(frame);
    if (selected < 0)
        return;
    // The toggle comes before the render, so the image the render sets already carries the new
    // archive bit.
    if (onStateIcon)
        ToggleItemArchive(frame, selected);
    RenderItems(frame, selected);
}

void OnItemKeyDown(CMainFrameCore& frame, long key)
{
    const int selected = GetSelectedRow(frame);
    if (selected < 0)
        return;
    // This only renders the neighbouring row; this code does not move the selection.
    if (key == ItemKeys::kDown && selected + 1 < frame.GetPanes().items->GetRowCount())
        RenderItems(frame, selected + 1);
    else if (key == ItemKeys::kUp && selected > 0)
        RenderItems(frame, selected - 1);
}

void OpenItem(CMainFrameCore& frame)
{
    const int index = GetSelectedRow(frame);
    CItemRow row;
    if (!CopyRow(frame, index, row))
        return;
    IBrowserPanePort* browser = frame.GetPanes().browser;
    CDiskFile archived;
    // An archived row opens its local copy when the path is found. Otherwise the link opens, but
    // only when SafeLink keeps it.
    if (RowArchived(row) && GetArchivedPage(row, archived))
    {
        if (browser != nullptr)
            browser->Navigate(FileUrl(archived.GetPath()));
        if (frame.GetPanes().status != nullptr)
            frame.GetPanes().status->SetStateImage(kArchivedPageStateImage);
    }
    else if (browser != nullptr && !SafeLink(RowLink(row)).IsEmpty())
    {
        browser->Navigate(RowLink(row));
    }
    MarkRowRead(frame, index);

    // By default the attachment state is kept from the current image. A file item is checked again
    // on disk, and its folder is opened when the file is found.
    bool here = RowShowsAttachmentHere(row);
    if (RowKind(row) == kItemFile)
    {
        CFeedStore store;
        store.SetDatabaseFile(RowListFile(row));
        CUtf8String name;
        CDiskFile file;
        // False when the store has no enclosure file name or the file cannot be found, which
        // clears the attachment bit.
        here = store.GetEnclosureFile(RowLink(row), name) && FindEnclosureFile(name, file);
        if (here)
            OpenFolderOf(file);
    }
    SetRowImage(row, here);
    frame.GetPanes().items->UpdateRow(index, row);
}

void ToggleItemArchive(CMainFrameCore& frame, int index)
{
    CItemRow row;
    if (CopyRow(frame, index, row))
        SetArchiveFlag(frame, index, !RowArchived(row));
}

void ArchiveItem(CMainFrameCore& frame, int index)
{
    SetArchiveFlag(frame, index, true);
}

void DeleteItem(CMainFrameCore& frame, int index)
{
    CItemRow row;
    if (!CopyRow(frame, index, row))
        return;
    // The row leaves the list at once; the enclosure cleanup and the hiding follow in the Writes
    // lane.
    frame.GetPanes().items->DeleteRow(index);
    const CUtf8String link = RowLink(row);
    const CUtf8String listFile = RowListFile(row);
    CDownloadManager* manager = frame.GetDownloadManager();
    frame.GetItemWork().Writes().Post([link, listFile, manager]() -> FollowUp {
        CFeedStore store;
        store.SetDatabaseFile(listFile);
        // The download manager is set only for the enclosure deletion and is cleared before the
        // attribute write.
        store.SetDownloadManager(manager);
        store.DeleteItemEnclosure(link);
        store.SetDownloadManager(nullptr);
        // The item is hidden, not removed from the database.
        store.SetItemAttributes(link, CFeedStore::kItemHidden);
        return nullptr;
    });
}

bool DeleteActiveItemRow(CMainFrameCore& frame)
{
    IItemListPort* list = frame.GetPanes().items;
    // False passes Delete on to the tree; true claims the command even when no row is selected.
    if (list == nullptr || !list->IsActivePane())
        return false;
    const int row = list->GetSelectedRow();
    if (row >= 0)
        DeleteItem(frame, row);
    return true;
}

void DownloadAttachment(CMainFrameCore& frame, int index, bool now)
{
    CItemRow row;
    CDownloadManager* manager = frame.GetDownloadManager();
    // Without a download manager nothing happens, not even opening the folder of a file already
    // downloaded.
    if (manager == nullptr || !CopyRow(frame, index, row))
        return;
    CFeedStore store;
    store.SetDatabaseFile(RowListFile(row));
    CFeedItem item;
    item.link = RowLink(row);
    store.LoadEnclosure(item);
    CDiskFile file;
    // A file already downloaded has its folder opened instead of getting a new transfer.
    if (FindEnclosureFile(item.enclosureFile, file))
    {
        OpenFolderOf(file);
        return;
    }
    // With no URL there is no transfer. Streams and Flash are fetched only when now is set, judged
    // by both the type and the URL.
    if (item.enclosureUrl.IsEmpty() ||
        (!now && (IsStreamOrFlash(item.enclosureType) || IsStreamOrFlash(item.enclosureUrl))))
        return;
    CUtf8String feed;
    CUtf8String title;
    // The result is ignored: feed and title may stay empty and the transfer is still made.
    GetItemChannel(store, item.link, feed, title);
    const bool torrent = IsTorrentType(item.enclosureType) || IsTorrentType(item.enclosureUrl);
    // The media kind follows the MIME type only, and is 0 for anything that is neither audio nor
    // video.
    const int media = IsAudioType(item.enclosureType)   ? CTransferItem::kMediaAudio
                      : IsVideoType(item.enclosureType) ? CTransferItem::kMediaVideo
                                                        : 0;
    CTransferItem transfer(torrent ? CTransferItem::kTypeTorrent : CTransferItem::kTypeFile, media, title,
                           RowListFile(row), feed, item.link, item.enclosureUrl);
    // strtoll reads the leading digits: "1048576" gives 1048576, and an empty or non-numeric text
    // gives 0.
    transfer.SetExpectedSize(std::strtoll(item.enclosureLength.GetString(), nullptr, 10));
    // Making the local path may ask the server for the size first.
    frame.GetItemWork().Transfers().Post([transfer, manager, now]() mutable -> FollowUp {
        if (!transfer.MakeLocalPath())
            return nullptr;
        const CDiskFile local = transfer.GetLocalFile();
        // If the local path already holds a file, its folder is opened on the UI thread and
        // nothing is queued.
        if (local.IsFile())
            return [local]() { OpenFolderOf(local); };
        // StartItem begins the transfer at once, while AddItem only queues it.
        if (now)
            manager->StartItem(transfer);
        else
            manager->AddItem(transfer);
        return nullptr;
    });
}

void ExportPodcast(CMainFrameCore& frame)
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return;
    std::vector<CUtf8String> lists;
    // Starting at kNoTreeItem, this gathers the list files whose enclosures are collected below.
    frame.CollectRefreshList(kNoTreeItem, lists, 0);
    const std::list<CUtf8String> listFiles(lists.begin(), lists.end());
    std::list<CUtf8String> names;
    CFeedStore store;
    std::vector<CUtf8String> files;
    if (store.CollectListEnclosureFiles(listFiles, names))
    {
        for (const CUtf8String& name : names)
        {
            CDiskFile file;
            // Names whose file cannot be found are left out, so only downloaded enclosures are
            // exported.
            if (FindEnclosureFile(name, file))
                files.push_back(file.GetPath());
        }
    }
    // When nothing is downloaded, a message box is shown and no player is created.
    if (files.empty())
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsNoMediaToPlay).GetString(), "", kMessageBoxOk);
        return;
    }
    // The players look for the media in these folders: both are made when missing.
    const CDiskFile music = config->GetMusicFolder();
    config->GetMovieFolder();
    const int format = config->GetPodcastSettings().nFormatPlayLists;
    // The format picks the player name passed to CreatePodcastPlayer; any value other than the
    // first two picks the third.
    const char* playerName = format == CPodcastSettings::kPlayerM3u       ? "m3u"
                             : format == CPodcastSettings::kPlayerLibrary ? "apple"
                                                                          : "microsoft";
    // The library format uses one page and every other format the other; either is shown only when
    // the file exists.
    const CDiskFile page(GetAppFolder().GetString(), "documents",
                         format == CPodcastSettings::kPlayerLibrary ? "itunes.html" : "wmpayler.html");
    if (format == CPodcastSettings::kPlayerLibrary)
    {
        if (page.IsFile() && frame.GetPanes().browser != nullptr)
            frame.GetPanes().browser->Navigate(FileUrl(page.GetPath()));
        // The server may have to scan each episode before it takes it: not on the window's thread.
        // What it refused is told, not dropped.
        frame.GetItemWork().Transfers().Post([playerName, files]() -> FollowUp {
            // The player is created inside the job; a null player ends the job without a message.
            std::unique_ptr<CPodcastPlayer> library = CreatePodcastPlayer(playerName);
            if (!library)
                return nullptr;
            for (const CUtf8String& path : files)
                library->AddTrack(path);
            // Only a failed Commit yields a follow-up, which shows the player's error text on the
            // UI thread.
            if (library->Commit())
                return nullptr;
            const CUtf8String why = library->GetErrorText();
            return [why]() {
                GetMessageBoxPort().Show(why.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
            };
        });
        return;
    }
    // The other formats build the player and add the tracks on the UI thread.
    std::unique_ptr<CPodcastPlayer> player = CreatePodcastPlayer(playerName);
    if (!player)
        return;
    for (const CUtf8String& path : files)
        player->AddTrack(path);
    if (format == CPodcastSettings::kPlayerM3u)
    {
        // The playlist is saved in the music folder and handed to the shell only when saving
        // succeeds.
        CDiskFile playlist(music.GetPath().GetString(), "Quenlark.m3u");
        if (player->SavePlaylist(playlist))
            GetShellOpenPort().Open(playlist.GetPath());
        return;
    }
    if (page.IsFile() && frame.GetPanes().browser != nullptr)
        frame.GetPanes().browser->Navigate(FileUrl(page.GetPath()));
    player->Commit();
}
