/*
 * Turns the tree control's events into changes of the context item and synchronous messages to the
 * main frame, with a node handle widened into lParam. Each event that names a node first records
 * it, with its top-level ancestor, as the context, and OnCommand later acts on that recorded node,
 * not on whatever is selected then. Expanding a node whose first child carries no item data
 * removes that placeholder and asks the frame to fill the node. A drag lives in m_dragItem from
 * OnBeginDrag until OnDrop or OnDragCancelled clears it.
 */
#include "ui/core/tree/CTreeViewCore.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/tree/TreeEditing.h"

namespace
{

std::intptr_t ItemParameter(TreeItem item)
{
    // Receivers cast lParam back to a TreeItem, so this widening must stay lossless.
    return static_cast<std::intptr_t>(item);
}

// A node the user made (or a feed of a list): renamed and dragged; the directory's nodes and the
// loader's placeholders are neither.
bool IsUserNode(const ITreePort& tree, TreeItem item)
{
    // Placeholders carry no item data, so the first test excludes them.
    return tree.GetItemData(item) != nullptr && !IsInDirectory(tree, item);
}

} // namespace

CTreeViewCore::CTreeViewCore(ITreePort& tree, CFrameMessageRouter& frame, ITreeViewHost* host)
    : m_tree(tree), m_frame(frame), m_host(host)
{
}

void CTreeViewCore::SetContext(TreeItem item)
{
    m_contextItem = item;
    // Cached here so GetContextRoot needs no walk up the tree when it is read.
    m_contextRoot = GetTopLevelAncestor(m_tree, item);
}

std::intptr_t CTreeViewCore::Send(unsigned message, std::intptr_t wParam, std::intptr_t lParam,
                                  const CUtf8String& text)
{
    return m_frame.Send(message, wParam, lParam, text);
}

void CTreeViewCore::OnSelectionChanged(TreeItem item)
{
    SetContext(item);
    Send(FrameMessages::WM_APP_TREE_SELCHANGED, 0, ItemParameter(item));
}

void CTreeViewCore::OnDoubleClick(TreeItem item)
{
    SetContext(item);
    Send(FrameMessages::WM_APP_TREE_DBLCLK, 0, ItemParameter(item));
}

void CTreeViewCore::OnItemExpanding(TreeItem item)
{
    // Only a first child without item data counts as a placeholder; an empty node, or one whose
    // first child is a real feed, returns at once.
    const TreeItem first = m_tree.GetChildItem(item);
    if (first == kNoTreeItem || m_tree.GetItemData(first) != nullptr)
        return;
    // Other kinds keep their placeholder, and nothing is sent.
    switch (GetItemKind(m_tree, item))
    {
    case TreeNodeList:
        // The placeholder goes before the message so the frame's handler fills an empty node.
        m_tree.DeleteItem(first);
        Send(FrameMessages::WM_APP_LIST_EXPANDING, 0, ItemParameter(item));
        break;
    case TreeNodeDirectory:
        m_tree.DeleteItem(first);
        Send(FrameMessages::WM_APP_REFRESH_DIRECTORY, 0, ItemParameter(item));
        break;
    case TreeNodeDirectoryRoot:
        m_tree.DeleteItem(first);
        Send(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION, 0, 0);
        break;
    default:
        break;
    }
}

CTreeMenuChoice CTreeViewCore::OnContextMenu(TreeItem item)
{
    const int kind = GetItemKind(m_tree, item);
    // No context is set for a negative kind, so the previous context item stays.
    if (kind < 0)
        return {};
    SetContext(item);
    // The nodes that open and close show "Open ..." alone while they are closed over children.
    const int openOrClose = m_tree.IsExpanded(item) || !m_tree.ItemHasChildren(item) ? 0 : 1;
    switch (kind)
    {
    case TreeNodeChannel:
        return {kChannelMenu, openOrClose};
    case TreeNodeFolder:
        return {kFolderMenu, openOrClose};
    case TreeNodeWatch:
        // These kinds always use their menu's first sub-menu, whatever their open state.
        return {kWatchMenu, 0};
    case TreeNodeList:
        return {kListMenu, openOrClose};
    case TreeNodeFeed:
        return {kFeedMenu, 0};
    case TreeNodeDirectoryRoot:
        return {kDirectoryRootMenu, 0};
    case TreeNodeDirectory:
        return {kDirectoryMenu, 0};
    case TreeNodeDirectoryFeed:
        return {kDirectoryFeedMenu, 0};
    default:
        return {};
    }
}

bool CTreeViewCore::OnCommand(unsigned id)
{
    using namespace FrameCommandIds;
    using namespace FrameMessages;

    // The commands that need no node.
    switch (id)
    {
    // These three are sent even when there is no context item.
    case kTreeNewChannel:
        Send(WM_APP_NEW_CHANNEL);
        return true;
    case kTreeAddDirectoryService:
        Send(WM_APP_ADD_DIRECTORY_SERVICE);
        return true;
    case kTreeOpenDirectoryCollection:
        Send(WM_APP_OPEN_DIRECTORY_COLLECTION, 1);
        return true;
    default:
        break;
    }

    // Each of the others carries the node it was chosen on; without one it does nothing.
    static constexpr struct
    {
        unsigned command;
        unsigned message;
    } kItemMessages[] = {
        {kTreeUnsubscribe, WM_APP_UNSUBSCRIBE},
        {kTreeProperties, WM_APP_CHANNEL_PROPERTIES},
        {kTreeCreateFolder, WM_APP_NEW_FOLDER},
        {kTreeOpenList, WM_APP_OPEN_LIST},
        {kTreeAddNewList, WM_APP_ADD_NEW_LIST},
        {kTreeRemoveList, WM_APP_REMOVE_LIST},
        {kTreeCompactList, WM_APP_COMPACT_LIST},
        {kTreeAddSubscription, WM_APP_ADD_SUBSCRIPTION_TO_LIST},
        {kTreeNewWatch, WM_APP_NEW_WATCH},
        {kTreeRefreshWatch, WM_APP_REFRESH_WATCH},
        {kTreeWatchProperties, WM_APP_WATCH_PROPERTIES},
        {kTreeMarkAllRead, WM_APP_MARK_ALL_READ},
        {kTreeRemoveOutdated, WM_APP_REMOVE_OUTDATED},
    };
    // The recorded context item, not the selection; data is null when there is none or it is a
    // placeholder.
    const TreeItem item = m_contextItem;
    const CTreeItemData* data = m_tree.GetItemData(item);
    for (const auto& entry : kItemMessages)
    {
        if (entry.command != id)
            continue;
        // A matched command with no data sends nothing but still reports true, so the caller
        // treats it as handled.
        if (data != nullptr)
            Send(entry.message, 0, ItemParameter(item));
        if (id == kTreeUnsubscribe)
            SetContext(kNoTreeItem);
        return true;
    }

    switch (id)
    {
    case kTreeRefresh:
        if (data == nullptr)
            return true;
        if (m_tree.GetSelectedItem() != item)
            m_tree.SelectItem(item);
        Send(WM_APP_REFRESH_CHANNEL, 0, ItemParameter(item));
        return true;
    case kTreeOpenNode:
        if (data != nullptr)
        {
            // Opening from the menu fills a node as opening it with the mouse does.
            OnItemExpanding(item);
            m_tree.Expand(item, TreeExpand::Expand);
        }
        return true;
    case kTreeCloseNode:
        if (data != nullptr)
            m_tree.Expand(item, TreeExpand::Collapse);
        return true;
    case kTreeRename:
        if (data != nullptr)
            EditContextLabel();
        return true;
    case kTreeRemove:
        if (data != nullptr)
            RemoveContextItem();
        return true;
    case kTreeViewSource:
        if (data != nullptr)
            Send(WM_APP_VIEW_SOURCE, 0, 0, data->GetText());
        return true;
    case kTreeRefreshDirectory:
        // Only a directory node may be refreshed from here; wParam 1 differs from the 0 sent when
        // a directory node is opened.
        if (data != nullptr && data->GetKind() == TreeNodeDirectory)
            Send(WM_APP_REFRESH_DIRECTORY, 1, ItemParameter(item));
        return true;
    case kTreeSubscribeNow:
        if (data != nullptr && data->GetKind() == TreeNodeDirectoryFeed)
            Send(WM_APP_SUBSCRIBE_URL, 0, 0, data->GetText());
        return true;
    default:
        // False lets the caller hand the id to other handlers.
        return false;
    }
}

void CTreeViewCore::EditContextLabel()
{
    // With no host, or an editor that would not open, the user is told the label cannot be
    // renamed.
    if (m_host != nullptr && m_host->StartLabelEdit(m_contextItem))
        return;
    GetMessageBoxPort().Show(
        FormatResourceString(kIdsCannotRename, m_tree.GetItemText(m_contextItem)).GetString(), "",
        kMessageBoxOk | kMessageBoxIconInformation);
}

void CTreeViewCore::RemoveContextItem()
{
    const int kind = GetItemKind(m_tree, m_contextItem);
    // Directory nodes, feeds and lists are never removed here; only channels, folders and watches
    // are.
    if (IsInDirectory(m_tree, m_contextItem) ||
        (kind != TreeNodeChannel && kind != TreeNodeFolder && kind != TreeNodeWatch))
        return;
    // Only a confirmed removal clears the context, because the node is then gone.
    if (ConfirmAndRemoveBranch(m_tree, m_contextItem))
        SetContext(kNoTreeItem);
}

bool CTreeViewCore::CanEditLabel(TreeItem item) const
{
    return IsUserNode(m_tree, item);
}

bool CTreeViewCore::OnEndLabelEdit(TreeItem item, const CUtf8String& label)
{
    // A rejected label leaves the node as it was and tells the frame nothing.
    if (!IsRenameAccepted(m_tree, item, label))
        return false;
    // The text is set before the message so the frame's rename handler reads the new label from
    // the tree.
    m_tree.SetItemText(item, label);
    Send(FrameMessages::WM_APP_TREE_RENAMED, 0, ItemParameter(item));
    return true;
}

bool CTreeViewCore::OnBeginDrag(TreeItem item)
{
    // Only one drag at a time, and only of user nodes.
    if (IsDragging() || !IsUserNode(m_tree, item))
        return false;
    m_dragItem = item;
    m_tree.SelectItem(item);
    return true;
}

CTreeDropResult CTreeViewCore::OnDrop(TreeItem target, bool copy)
{
    const TreeItem source = m_dragItem;
    // Cleared before any check so every drop ends the drag, including the early returns.
    m_dragItem = kNoTreeItem;
    if (source == kNoTreeItem || target == kNoTreeItem)
        return {};
    const auto moveChannel = [this](TreeItem list, const CMoveChannelRequest& request) {
        // The request goes by address, which stays valid only while the synchronous Send runs; a
        // nonzero reply means the frame accepted the move.
        return Send(FrameMessages::WM_APP_MOVE_CHANNEL, ItemParameter(list),
                    reinterpret_cast<std::intptr_t>(&request)) != 0;
    };
    return DropTreeItem(m_tree, source, target, copy, moveChannel);
}
