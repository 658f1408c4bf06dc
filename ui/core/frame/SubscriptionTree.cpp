/*
 * Works on the subscription tree through ITreePort. It fills a list node with its database's
 * channels, relabels feed nodes with unread counts from a CFeedStore, and finds nodes or collects
 * list names. A list node's record text is its database name and a feed node's is its URL. A child
 * with no record is a placeholder, which FillListNode deletes before filling. FindFrom and
 * CollectFrom recurse depth first over first child and next sibling.
 */
#include "ui/core/frame/SubscriptionTree.h"

#include "feeds/CFeedStore.h"
#include "settings/CConfig.h"
#include "ui/core/frame/TreeLabels.h"

#include <list>
#include <string>
#include <unordered_map>

namespace
{

// Tests each node, then searches its children, then moves to the next sibling, so from the root
// the first match in display order wins.
TreeItem FindFrom(const ITreePort& tree, const CUtf8String& text, TreeItem first, TreeMatch match, int kind)
{
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        // Because this continue also skips the recursion below, nothing under the directory
        // collection is ever tested.
        if (data != nullptr && data->GetKind() == TreeNodeDirectoryRoot)
            continue;
        // A node of another kind, or one with no record, is not compared, but its children still
        // are.
        if (data != nullptr && data->GetKind() == kind)
        {
            // Text compares the record (a database name or URL); Label compares the shown label,
            // which may carry a count such as "News (3)".
            const CUtf8String candidate = match == TreeMatch::Text ? data->GetText() : tree.GetItemText(item);
            if (candidate.EqualsNoCase(text))
                return item;
        }
        const TreeItem below = FindFrom(tree, text, tree.GetChildItem(item), match, kind);
        if (below != kNoTreeItem)
            return below;
    }
    return kNoTreeItem;
}

// Adds the node when it is a list with a database name, then recurses into every child whatever
// its kind.
void CollectFrom(const ITreePort& tree, TreeItem item, TreeMatch what, std::vector<CUtf8String>& out)
{
    const CTreeItemData* data = tree.GetItemData(item);
    if (data != nullptr && data->GetKind() == TreeNodeList && !data->GetText().IsEmpty())
    {
        const CUtf8String name = what == TreeMatch::Text ? data->GetText() : tree.GetItemText(item);
        if (!name.IsEmpty())
            out.push_back(name);
    }
    for (TreeItem child = tree.GetChildItem(item); child != kNoTreeItem;
         child = tree.GetNextSiblingItem(child))
        CollectFrom(tree, child, what, out);
}

} // namespace

CUtf8String GetListDatabaseName(const CTreeItemData& list)
{
    return list.GetText().IsEmpty() ? CUtf8String("default.mdb") : list.GetText();
}

bool FillListNode(ITreePort& tree, TreeItem list)
{
    const CTreeItemData* data = tree.GetItemData(list);
    CConfig* config = GetConfig();
    if (data == nullptr || data->GetKind() != TreeNodeList || config == nullptr)
        return false;
    const CUtf8String database = GetListDatabaseName(*data);
    // Only leading children without a record are deleted, before the database check, so a missing
    // database leaves the node with no children.
    while (tree.GetChildItem(list) != kNoTreeItem && tree.GetItemData(tree.GetChildItem(list)) == nullptr)
        tree.DeleteItem(tree.GetChildItem(list));

    const CDiskFile path(config->GetSubscriptionFolder().GetPath().GetString(), database.GetString());
    // A zero-byte file counts as missing, and no channels are read.
    if (!path.IsFile() || path.GetSize() == 0)
    {
        tree.SetItemImage(list, TreeImages::kListMissing, TreeImages::kListMissing);
        return false;
    }
    CFeedStore store;
    store.SetDatabaseFile(database);
    std::list<CUtf8String> titles;
    std::list<CUtf8String> feeds;
    if (!store.ListChannels(titles, feeds))
        return false;
    std::unordered_map<std::string, CUtf8String> icons;
    store.ListChannelIcons(icons);
    auto feed = feeds.begin();
    // Titles and feeds are parallel lists; the walk stops at the shorter, dropping any extra
    // entries.
    for (auto title = titles.begin(); title != titles.end() && feed != feeds.end(); ++title, ++feed)
    {
        // Icons are keyed by the feed URL's bytes, so the match is exact and case-sensitive.
        const auto icon = icons.find(std::string(feed->GetString(), feed->GetLength()));
        const int iconImage = icon != icons.end() ? GetChannelIconImage(tree, icon->second) : -1;
        // An untitled channel is labelled by its URL, and every record holds the URL that
        // FindFeedNode looks for.
        tree.InsertItem(list, kNoTreeItem, title->IsEmpty() ? *feed : *title,
                        iconImage >= 0 ? iconImage : TreeImages::kFolder,
                        iconImage >= 0 ? iconImage : TreeImages::kFolderSelected,
                        std::make_unique<CTreeItemData>(*feed, TreeNodeFeed));
    }
    return true;
}

// Looks only at direct children and compares URLs case-sensitively, unlike FindTreeItem.
TreeItem FindFeedNode(const ITreePort& tree, TreeItem list, const CUtf8String& feed)
{
    for (TreeItem item = tree.GetChildItem(list); item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeFeed && data->GetText().Equals(feed))
            return item;
    }
    return kNoTreeItem;
}

int GetChannelIconImage(ITreePort& tree, const CUtf8String& iconFile)
{
    CConfig* config = GetConfig();
    // The name comes from a list database: only one that stays inside the icons folder is read.
    if (config == nullptr || iconFile.IsEmpty() || !CDiskFile::IsContainedRelativePath(iconFile.GetString()))
        return -1;
    return tree.GetIconImage(
        CDiskFile(config->GetIconsFolder().GetPath().GetString(), iconFile.GetString()).GetPath());
}

void UpdateChannelLabel(ITreePort& tree, CFeedStore& store, const CUtf8String& listFile, TreeItem feed)
{
    const CTreeItemData* data = tree.GetItemData(feed);
    if (data == nullptr || data->GetKind() != TreeNodeFeed || data->GetText().IsEmpty())
        return;
    store.SetDatabaseFile(listFile);
    const int unread = store.CountUnreadItems(data->GetText());
    // The count itself says whether the list answered: a store's status may be left over from an
    // earlier step (a feed parsed in part, a channel stored already) that says nothing of the list.
    int image = -1;
    int selectedImage = -1;
    tree.GetItemImage(feed, image, selectedImage);
    // A failure sets the missing image. Success restores folder images only over the missing one,
    // so a favicon image stays.
    if (unread < 0)
        tree.SetItemImage(feed, TreeImages::kListMissing, TreeImages::kListMissing);
    else if (image == TreeImages::kListMissing)
        tree.SetItemImage(feed, TreeImages::kFolder, TreeImages::kFolderSelected);
    // A feed without a title is named by its address.
    const CUtf8String title = BareFeedTitle(tree.GetItemText(feed));
    // The old count is stripped first: "News (3)" with 5 unread becomes "News (5)", and with 0
    // becomes "News".
    tree.SetItemText(feed, FeedLabel(title.IsEmpty() ? data->GetText() : title, unread));
}

bool UpdateListLabels(ITreePort& tree, TreeItem list, CFeedStore& store)
{
    const CTreeItemData* data = tree.GetItemData(list);
    // Collapsed lists, and lists with empty record text, return false without touching any feed.
    if (data == nullptr || data->GetKind() != TreeNodeList || data->GetText().IsEmpty() ||
        !tree.IsExpanded(list))
        return false;
    const CUtf8String listFile = data->GetText();
    for (TreeItem feed = tree.GetChildItem(list); feed != kNoTreeItem; feed = tree.GetNextSiblingItem(feed))
        UpdateChannelLabel(tree, store, listFile, feed);
    return true;
}

TreeItem FindTreeItem(const ITreePort& tree, const CUtf8String& text, TreeItem start, TreeMatch match,
                      int kind)
{
    if (start == kNoTreeItem)
        start = tree.GetRootItem();
    // The walk passes over the collection node itself; a start below it finds nothing.
    if (tree.GetParentItem(start) != kNoTreeItem && IsInDirectory(tree, start))
        return kNoTreeItem;
    return FindFrom(tree, text, start, match, kind);
}

std::vector<CUtf8String> CollectListNames(const ITreePort& tree, TreeItem from, TreeMatch what)
{
    std::vector<CUtf8String> out;
    if (from != kNoTreeItem)
    {
        CollectFrom(tree, from, what, out);
        return out;
    }
    for (TreeItem item = tree.GetRootItem(); item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
        CollectFrom(tree, item, what, out);
    return out;
}
