// The frame's handlers for the list nodes of the subscription tree: new lists from the template,
// removing, compacting, and opening a list to show its feeds.

#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/tree/FrameHandlersTree.h"
#include "ui/core/tree/FrameTreeSupport.h"
#include "ui/core/tree/TreeEditing.h"

#include "feeds/CFeedStore.h"
#include "foundation/messaging/FrameMessages.h"
#include "settings/StringTable.h"

namespace
{

// The list's database file: the record's text (a file name such as user0.mdb) joined to the
// subscription folder.
CDiskFile ListFile(const CTreeItemData& list)
{
    CConfig* config = GetConfig();
    return CDiskFile(config != nullptr ? config->GetSubscriptionFolder().GetPath().GetString() : "",
                     list.GetText().GetString());
}

// Does nothing without a target node or a config. A new list is added only when the template
// database could be copied. Its file name then joins the frame's refresh list, and the combo tool
// bar's selector is refilled so the new list appears in it.
void AddNewList(CMainFrameCore& frame, TreeItem target)
{
    CConfig* config = GetConfig();
    if (target == kNoTreeItem || config == nullptr)
        return;
    const CDiskFile templateFile(config->GetProgramFolder().GetString(), "template", "default.mdb");
    ITreePort& tree = *frame.GetPanes().tree;
    const TreeItem list =
        AddNewListNode(tree, target, templateFile.GetPath(), config->GetSubscriptionFolder().GetPath());
    if (list == kNoTreeItem)
        return;
    // The record's text is the file name, not the "New List" label, so RemoveListNode's erase by
    // name later finds this entry.
    frame.GetRefreshList().push_back(tree.GetItemData(list)->GetText());
    RefreshListSelector(frame);
}

// Walks up from the selected node to the nearest channel or folder. When the selection lies in
// none, or nothing is selected, the target is kNoTreeItem and AddNewList adds nothing.
void NewListUnderSelection(CMainFrameCore& frame)
{
    const ITreePort* tree = frame.GetPanes().tree;
    if (tree != nullptr)
        AddNewList(frame, FindGroupUpward(*tree, tree->GetSelectedItem()));
}

// Only a list node with a named database is compacted. The frame's download manager and compaction
// semaphore go along to the store.
void CompactList(CMainFrameCore& frame, const ITreePort& tree, TreeItem item)
{
    const CTreeItemData* data = tree.GetItemData(item);
    if (data != nullptr && data->GetKind() == TreeNodeList && !data->GetText().IsEmpty())
        CFeedStore::CompactDatabase(data->GetText(), frame.GetDownloadManager(), frame.GetCompactSemaphore());
}

// A list's feeds shown under its node, which is opened.
void FillAndOpen(ITreePort& tree, TreeItem list)
{
    FillListNode(tree, list);
    tree.Expand(list, TreeExpand::Expand);
}

// Opens a list on request. A first child that has a record means the feeds were already read, so
// the node is only expanded. A child without a record is the placeholder that AddNewListNode and
// CopyBranch insert, and then the list is filled.
void OpenList(ITreePort& tree, TreeItem item)
{
    const CTreeItemData* data = tree.GetItemData(item);
    if (data == nullptr || data->GetKind() != TreeNodeList)
        return;
    const TreeItem first = tree.GetChildItem(item);
    if (first != kNoTreeItem && tree.GetItemData(first) != nullptr)
    {
        tree.Expand(item, TreeExpand::Expand);
        return;
    }
    // A missing database file only brings up an information box; the list is still filled and
    // opened afterwards.
    if (!ListFile(*data).IsFile())
        GetMessageBoxPort().Show(
            FormatResourceString(kIdsSpecifiedDatabaseMissing, data->GetText()).GetString(), "",
            kMessageBoxOk | kMessageBoxIconInformation);
    FillAndOpen(tree, item);
}

// Acts only on a named list that has no children at all; a list holding its placeholder or its
// feeds is left to the tree.
void ListExpanding(ITreePort& tree, TreeItem item)
{
    const CTreeItemData* data = tree.GetItemData(item);
    if (data == nullptr || data->GetKind() != TreeNodeList || data->GetText().IsEmpty() ||
        tree.ItemHasChildren(item))
        return;
    const CDiskFile file = ListFile(*data);
    // An empty file counts as missing: the node gets the missing-list image and is not filled.
    if (!file.IsFile() || file.GetSize() == 0)
    {
        GetMessageBoxPort().Show(LoadResourceString(kIdsDatabaseMissing).GetString(), "",
                                 kMessageBoxOk | kMessageBoxIconInformation);
        tree.SetItemImage(item, TreeImages::kListMissing, TreeImages::kListMissing);
        return;
    }
    FillAndOpen(tree, item);
}

} // namespace

// Each handler wrapped by OnTreeNode acts on the node the message carries, or on the selection
// when it carries none.
void RegisterTreeListHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    // New List (the menu) goes under the selected node's channel or folder; Add New List (the
    // tree) under the channel or folder it was chosen on.
    frame.GetCommands().Register(FrameCommandIds::kNewList, [&frame]() { NewListUnderSelection(frame); });
    // On a list or a feed node this message adds nothing.
    router.Register(FrameMessages::WM_APP_ADD_NEW_LIST,
                    OnTreeNode(frame, [&frame](ITreePort& tree, TreeItem item) {
                        const int kind = GetItemKind(tree, item);
                        if (kind == TreeNodeChannel || kind == TreeNodeFolder)
                            AddNewList(frame, item);
                    }));
    router.Register(FrameMessages::WM_APP_REMOVE_LIST, OnTreeNode(frame, [&frame](ITreePort&, TreeItem item) {
                        RemoveListNode(frame, item, kIdsConfirmRemove);
                    }));
    router.Register(
        FrameMessages::WM_APP_COMPACT_LIST,
        OnTreeNode(frame, [&frame](ITreePort& tree, TreeItem item) { CompactList(frame, tree, item); }));
    // OpenList and ListExpanding already take the tree and the node, so they are passed without a
    // wrapper.
    router.Register(FrameMessages::WM_APP_OPEN_LIST, OnTreeNode(frame, OpenList));
    router.Register(FrameMessages::WM_APP_LIST_EXPANDING, OnTreeNode(frame, ListExpanding));
}
