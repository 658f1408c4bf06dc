/*
 * Drives the feed directory dialog's tree: Open loads the directory list's entries, the user
 * actions add, refresh and remove directories, and Close writes the top-level directories back to
 * the list. Documents are fetched on m_work. FetchDirectory posts a job that reads the document
 * away from the dialog, and the job's follow-up, delivered through the frame's CallOnUiThread,
 * calls OnFetched to fill the branch or add the new directory. m_pending and m_running count
 * fetches still on their way, while m_self and m_abort let the destructor cut off jobs and
 * follow-ups that outlive the browser. m_writable and m_changed together decide whether Close
 * saves.
 */
#include "ui/core/directory/CFeedBrowserCore.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/frame/CFrameMessageRouter.h"

#include "feeds/COpmlOutlineReader.h"

#include <vector>

// The work queue hands every follow-up to the frame's UI-thread call, so OnFetched and the tree
// work it does run where the dialog's other methods run.
CFeedBrowserCore::CFeedBrowserCore(ITreePort& tree, CFrameMessageRouter& frame,
                                   CDirectoryNode::CaptionSink caption, const CUtf8String& listPath)
    : m_tree(tree), m_frame(frame), m_listPath(listPath),
      m_work(
          [&frame](CFrameWorkQueue::FollowUp followUp) { return frame.CallOnUiThread(std::move(followUp)); })
{
    // kNoTreeItem as the parent puts the directories at the tree's top level, which is where
    // GetTitle, SaveDirectoryXml and DirectoryItems look for them.
    m_node.Set(listPath, &tree, kNoTreeItem, std::move(caption));
}

CFeedBrowserCore::~CFeedBrowserCore()
{
    *m_self = nullptr;
    m_abort->store(true);
    m_work.Close();
}

void CFeedBrowserCore::FetchDirectory(TreeItem directory, const CUtf8String& url, bool afresh)
{
    // A second fetch of a directory whose document is already on its way is ignored. Adds
    // (kNoTreeItem) are not tracked, so several adds may run at once.
    if (directory != kNoTreeItem && !m_pending.insert(directory).second)
        return;
    ++m_running;
    // The job captures only a weak pointer and the shared abort flag, never this: the flag stays
    // alive as long as the job holds it, and the follow-up checks the pointer before touching the
    // browser.
    const std::weak_ptr<CFeedBrowserCore*> self = m_self;
    const std::shared_ptr<std::atomic<bool>> abort = m_abort;
    const bool posted = m_work.Post([self, abort, directory, url, afresh]() -> CFrameWorkQueue::FollowUp {
        // Shared so that the outlines read by the job travel on to the follow-up after the job
        // returns.
        auto opml = std::make_shared<COpmlOutlineReader>();
        const unsigned failure = FetchDirectoryDocument(url, afresh, abort.get(), *opml);
        return [self, directory, url, failure, opml]() {
            const std::shared_ptr<CFeedBrowserCore*> owner = self.lock();
            if (owner != nullptr && *owner != nullptr)
                (*owner)->OnFetched(directory, url, failure, *opml);
        };
    });
    // A refused post undoes the bookkeeping, so IsFetching does not stay true and a later
    // expansion or refresh of the directory is not ignored as a duplicate.
    if (!posted)
    {
        --m_running;
        m_pending.erase(directory);
    }
}

void CFeedBrowserCore::OnFetched(TreeItem directory, const CUtf8String& url, unsigned failure,
                                 const COpmlOutlineReader& opml)
{
    // Counted down for every delivered follow-up, including one for a directory removed meanwhile.
    --m_running;
    if (directory == kNoTreeItem)
    {
        // An added directory with no document title adds nothing and leaves m_changed false.
        if (failure != 0)
            ShowDirectoryFailure(failure, url);
        else if (AddFetchedDirectory(m_node, url, opml) != kNoTreeItem)
            m_changed = true;
        return;
    }
    // A directory removed while its document came shows nothing of it.
    if (m_pending.erase(directory) == 0)
        return;
    if (failure != 0)
        ShowDirectoryFailure(failure, url);
    // On failure the branch goes back to a collapsed placeholder, so opening it tries again; on
    // success its children are replaced and it expands.
    FillDirectoryNode(m_node, directory, failure == 0 ? &opml : nullptr);
    // Loading outlines may set the caption to the document's title; this puts back the title that
    // follows the selection.
    m_node.ShowCaption(GetTitle());
}

void CFeedBrowserCore::Open()
{
    if (!CDiskFile::IsFilePath(m_listPath.GetString()))
    {
        // Without a list file nothing can be lost by writing one. m_fetching stays false, so
        // Refresh and Expanding only reset branches.
        m_writable = true;
    }
    else
    {
        std::vector<CDirectoryEntry> entries;
        // A list that fails to parse leaves m_writable false, so Close never overwrites it with
        // what the dialog shows.
        m_writable = ReadDirectoryList(m_listPath.GetString(), entries);
        m_fetching = true;
        // Reads the list again together with the program folder's list, fetching each directory
        // marked to expand while Open runs.
        LoadSubscriptionDirectory(m_node);
    }
    m_node.ShowCaption(GetTitle());
}

void CFeedBrowserCore::Add(const CUtf8String& url)
{
    CUtf8String address(url);
    // Surrounding spaces are trimmed; an address of only spaces fetches nothing.
    address.Trim();
    if (!address.IsEmpty())
        FetchDirectory(kNoTreeItem, address, /*afresh=*/true);
}

void CFeedBrowserCore::Subscribe()
{
    const TreeItem item = m_tree.GetSelectedItem();
    // Only a feed item qualifies; its data text is the feed's address.
    if (GetItemKind(m_tree, item) == TreeNodeDirectoryFeed)
        m_frame.Send(FrameMessages::WM_APP_SUBSCRIBE_URL, 0, 0, m_tree.GetItemData(item)->GetText());
}

void CFeedBrowserCore::Refresh()
{
    const TreeItem directory = SelectedDirectory();
    if (directory == kNoTreeItem)
        return;
    const CTreeItemData* data = m_tree.GetItemData(directory);
    // Without fetching, refresh only collapses the branch back to a placeholder.
    if (m_fetching && data != nullptr)
        FetchDirectory(directory, data->GetText(), /*afresh=*/false);
    else
        ResetDirectoryBranch(m_tree, directory);
}

void CFeedBrowserCore::RemoveDirectory()
{
    const TreeItem directory = SelectedDirectory();
    if (directory != kNoTreeItem)
        DeleteDirectory(directory);
}

void CFeedBrowserCore::DeleteKey()
{
    const TreeItem directory = SelectedDirectory();
    if (directory == kNoTreeItem)
        return;
    const CUtf8String question = FormatResourceString(kIdsConfirmRemove, m_tree.GetItemText(directory));
    if (GetMessageBoxPort().Show(question.GetString(), "", kMessageBoxYesNo | kMessageBoxIconQuestion) ==
        kMessageBoxResultYes)
        DeleteDirectory(directory);
}

void CFeedBrowserCore::ViewSource()
{
    const CTreeItemData* data = m_tree.GetItemData(m_tree.GetSelectedItem());
    // Feeds and directories carry their address; folders, outlines and the hint have empty text
    // and send nothing.
    if (data != nullptr && !data->GetText().IsEmpty())
        m_frame.Send(FrameMessages::WM_APP_VIEW_SOURCE, 0, 0, data->GetText());
}

bool CFeedBrowserCore::Expanding(TreeItem item)
{
    // Items other than directories expand as the tree would.
    if (GetItemKind(m_tree, item) != TreeNodeDirectory)
        return true;
    const TreeItem first = m_tree.GetChildItem(item);
    // A first child with its record means the branch was read.
    if (first != kNoTreeItem && m_tree.GetItemData(first) != nullptr)
        return true;
    // With no fetching, the placeholder is removed and the expansion refused, so the item loses
    // its expand button.
    if (!m_fetching)
    {
        if (first != kNoTreeItem)
            m_tree.DeleteItem(first);
        return false;
    }
    // The expansion is refused for now; the follow-up's FillDirectoryNode expands the directory
    // once its document is there.
    FetchDirectory(item, m_tree.GetItemData(item)->GetText(), /*afresh=*/false);
    return false;
}

void CFeedBrowserCore::SelectionChanged()
{
    m_node.ShowCaption(GetTitle());
}

bool CFeedBrowserCore::Close()
{
    // For example, a list that did not parse (m_writable false) is left alone even after
    // directories were added.
    if (!m_writable || !m_changed)
        return false;
    CUtf8String why;
    if (!SaveDirectoryXml(m_tree, m_listPath.GetString(), &why))
    {
        // The changes stay in the dialog's tree only; the user must know they were not kept.
        CUtf8String text = FormatResourceString(kIdsFileNotSaved, m_listPath);
        if (!why.IsEmpty())
            text << "\n\n" << why;
        GetMessageBoxPort().Show(text.GetString(), "", kMessageBoxOk | kMessageBoxIconError);
        return false;
    }
    // Posted only after the list was written.
    m_frame.Post(FrameMessages::WM_APP_DIRECTORY_SAVED, 0, CUtf8String());
    return true;
}

int CFeedBrowserCore::GetSelectedKind() const
{
    return GetItemKind(m_tree, m_tree.GetSelectedItem());
}

CUtf8String CFeedBrowserCore::GetTitle() const
{
    CUtf8String title = LoadResourceString(kIdsDirectoryService);
    TreeItem top = m_tree.GetSelectedItem();
    if (top == kNoTreeItem)
        return title;
    // Climbs to the top-level ancestor: a feed two levels inside directory "X" gives the resource
    // string, " : " and "X".
    while (m_tree.GetParentItem(top) != kNoTreeItem)
        top = m_tree.GetParentItem(top);
    if (GetItemKind(m_tree, top) == TreeNodeDirectory)
        title << " : " << m_tree.GetItemText(top);
    return title;
}

TreeItem CFeedBrowserCore::SelectedDirectory() const
{
    const TreeItem item = m_tree.GetSelectedItem();
    return GetItemKind(m_tree, item) == TreeNodeDirectory ? item : kNoTreeItem;
}

void CFeedBrowserCore::DeleteDirectory(TreeItem item)
{
    // Forgetting the pending entry makes a late follow-up for this item return before it touches
    // the tree.
    m_pending.erase(item);
    m_tree.DeleteItem(item);
    m_changed = true;
    m_node.ShowCaption(GetTitle());
}
