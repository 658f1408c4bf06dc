#pragma once

// The subscription tree view's decisions over the tree port, checked alike on every port: the
// in-memory tree runs them headless, the toolkit's tree under a display. Each check starts from
// an empty tree and leaves it empty.

#include "foundation/messaging/FrameMessages.h"
#include "tests/support/IconFiles.h"
#include "tests/support/RecordingMessageBox.h"
#include "tests/support/TreePortContract.h"
#include "ui/core/common/MessageBoxStyles.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/tree/CTreeViewCore.h"
#include "ui/core/tree/TreeEditing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace quenlark::test
{

// The tree as one line: labels, "[p]" for a placeholder, "+" when expanded, children in braces.
inline std::string DescribeTree(const ITreePort& tree, TreeItem first)
{
    std::string out;
    for (TreeItem item = first; item != kNoTreeItem; item = tree.GetNextSiblingItem(item))
    {
        out += tree.GetItemData(item) == nullptr ? std::string("[p]")
                                                 : std::string(tree.GetItemText(item).GetString());
        if (tree.IsExpanded(item))
            out += "+";
        if (tree.ItemHasChildren(item))
            out += "{" + DescribeTree(tree, tree.GetChildItem(item)) + "}";
        out += ";";
    }
    return out;
}

inline std::string DescribeTree(const ITreePort& tree)
{
    return DescribeTree(tree, tree.GetRootItem());
}

// The first node, depth first, with the label.
inline TreeItem FindNodeByLabel(const ITreePort& tree, const std::string& label, TreeItem first = kNoTreeItem)
{
    for (TreeItem item = first == kNoTreeItem ? tree.GetRootItem() : first; item != kNoTreeItem;
         item = tree.GetNextSiblingItem(item))
    {
        if (label == tree.GetItemText(item).GetString())
            return item;
        const TreeItem child = tree.GetChildItem(item);
        const TreeItem below = child != kNoTreeItem ? FindNodeByLabel(tree, label, child) : kNoTreeItem;
        if (below != kNoTreeItem)
            return below;
    }
    return kNoTreeItem;
}

// A router that records what the tree view sends.
struct RecordingFrame
{
    struct Sent
    {
        unsigned message;
        std::intptr_t wParam;
        std::intptr_t lParam;
        std::string text;
    };

    RecordingFrame()
    {
        using namespace FrameMessages;
        for (unsigned message : {WM_APP_TREE_SELCHANGED,
                                 WM_APP_TREE_DBLCLK,
                                 WM_APP_REFRESH_CHANNEL,
                                 WM_APP_UNSUBSCRIBE,
                                 WM_APP_CHANNEL_PROPERTIES,
                                 WM_APP_TREE_RENAMED,
                                 WM_APP_MARK_ALL_READ,
                                 WM_APP_NEW_CHANNEL,
                                 WM_APP_NEW_FOLDER,
                                 WM_APP_ADD_NEW_LIST,
                                 WM_APP_REMOVE_LIST,
                                 WM_APP_COMPACT_LIST,
                                 WM_APP_OPEN_LIST,
                                 WM_APP_REMOVE_OUTDATED,
                                 WM_APP_ADD_SUBSCRIPTION_TO_LIST,
                                 WM_APP_NEW_WATCH,
                                 WM_APP_REFRESH_WATCH,
                                 WM_APP_WATCH_PROPERTIES,
                                 WM_APP_SUBSCRIBE_URL,
                                 WM_APP_VIEW_SOURCE,
                                 WM_APP_LIST_EXPANDING,
                                 WM_APP_OPEN_DIRECTORY_COLLECTION,
                                 WM_APP_ADD_DIRECTORY_SERVICE,
                                 WM_APP_REFRESH_DIRECTORY})
        {
            router.Register(message, [this](const CFrameCall& call) -> std::intptr_t {
                sent.push_back({call.message, call.wParam, call.lParam, call.text.GetString()});
                return 0;
            });
        }
    }

    CFrameMessageRouter router;
    std::vector<Sent> sent;
};

// The tree every check starts from:
//   Yellow Page (directory collection) { Service (directory) { Directory Feed } }
//   Main (channel) { Folder { Inner (folder); Radio (list user1.mdb) { Beta } };
//                    News (list default.mdb) { Alpha; Gamma }; Watch }
//   Second (channel)
struct SampleTree
{
    explicit SampleTree(ITreePort& port) : tree(port)
    {
        tree.DeleteAllItems();
        directory = Add(kNoTreeItem, "Yellow Page", "", TreeNodeDirectoryRoot);
        service = Add(directory, "Service", "http://127.0.0.1:1/opml", TreeNodeDirectory);
        directoryFeed = Add(service, "Directory Feed", "http://127.0.0.1:1/d.xml", TreeNodeDirectoryFeed);
        main = Add(kNoTreeItem, "Main", "", TreeNodeChannel);
        folder = Add(main, "Folder", "", TreeNodeFolder);
        inner = Add(folder, "Inner", "", TreeNodeFolder);
        radio = Add(folder, "Radio", "user1.mdb", TreeNodeList);
        beta = Add(radio, "Beta", "http://127.0.0.1:1/b.xml", TreeNodeFeed);
        news = Add(main, "News", "default.mdb", TreeNodeList);
        alpha = Add(news, "Alpha (2)", "http://127.0.0.1:1/a.xml", TreeNodeFeed);
        gamma = Add(news, "Gamma", "http://127.0.0.1:1/g.xml", TreeNodeFeed);
        watch = Add(main, "Watch", "linux", TreeNodeWatch);
        second = Add(kNoTreeItem, "Second", "", TreeNodeChannel);
        tree.Expand(main, TreeExpand::Expand);
        tree.Expand(news, TreeExpand::Expand);
    }

    TreeItem Add(TreeItem parent, const char* label, const char* text, TreeNodeKind kind)
    {
        return tree.InsertItem(parent, kNoTreeItem, label, 3, 4, Record(text, kind));
    }

    TreeItem Find(const std::string& label) const { return FindNodeByLabel(tree, label); }

    ITreePort& tree;
    TreeItem directory, service, directoryFeed, main, folder, inner, radio, beta, news, alpha, gamma, watch,
        second;
};

inline const std::string kSampleTree =
    "Yellow Page{Service{Directory Feed;};};"
    "Main+{Folder{Inner;Radio{Beta;};};News+{Alpha (2);Gamma;};Watch;};Second;";

// The drop rules as a table: source, target, Ctrl, what the frame answers for a channel, and the
// tree afterwards (empty: as it was). The dragged node is selected, which shows it (and a moved
// node stays selected, which shows it where it went).
inline void CheckDropRules(ITreePort& port)
{
    struct Case
    {
        const char* source;
        const char* target;
        bool copy;
        bool channelStored; // the frame's answer to WM_APP_MOVE_CHANNEL
        TreeDropOutcome outcome;
        std::string tree;
        int channelRequests;
    };
    const std::string same;
    const Case cases[] = {
        // 2: a folder onto a channel goes to its end, with its branch (the list's feeds reload).
        {"Folder", "Second", false, true, TreeDropOutcome::Moved,
         "Yellow Page{Service{Directory Feed;};};Main+{News+{Alpha (2);Gamma;};Watch;};"
         "Second+{Folder+{Inner;Radio{[p];};};};",
         0},
        {"Folder", "Second", true, true, TreeDropOutcome::Copied,
         "Yellow Page{Service{Directory Feed;};};Main+{Folder{Inner;Radio{Beta;};};News+{Alpha "
         "(2);Gamma;};Watch;};"
         "Second{Folder+{Inner;Radio{[p];};};};",
         0},
        // A branch never goes into itself, and nothing goes into or comes out of the directory.
        {"Folder", "Folder", false, true, TreeDropOutcome::Refused, same, 0},
        {"Folder", "Inner", false, true, TreeDropOutcome::Refused, same, 0},
        {"Main", "Inner", true, true, TreeDropOutcome::Refused, same, 0},
        {"Folder", "Yellow Page", false, true, TreeDropOutcome::Refused, same, 0},
        {"Watch", "Service", false, true, TreeDropOutcome::Refused, same, 0},
        {"Directory Feed", "Main", false, true, TreeDropOutcome::Refused, same, 0},
        {"Directory Feed", "News", false, true, TreeDropOutcome::Refused, same, 0},
        // 3 and 4: a watch or a list onto a folder.
        {"Watch", "Inner", false, true, TreeDropOutcome::Moved,
         "Yellow Page{Service{Directory Feed;};};Main+{Folder+{Inner+{Watch;};Radio{Beta;};};News+{Alpha "
         "(2);Gamma;};};"
         "Second;",
         0},
        {"News", "Inner", false, true, TreeDropOutcome::Moved,
         "Yellow Page{Service{Directory "
         "Feed;};};Main+{Folder+{Inner+{News{[p];};};Radio{Beta;};};Watch;};Second;",
         0},
        // 5: a feed onto another list (or a feed of it) is the frame's to move, nodes included: the
        // frame fetches it away from the window and moves the nodes once stored.
        {"Alpha (2)", "Radio", false, true, TreeDropOutcome::Moved, same, 1},
        {"Alpha (2)", "Beta", false, true, TreeDropOutcome::Moved, same, 1},
        {"Alpha (2)", "Radio", false, false, TreeDropOutcome::ChannelNotMoved, same, 1},
        {"Alpha (2)", "Radio", true, true, TreeDropOutcome::Copied, same, 1},
        {"Alpha (2)", "Gamma", false, true, TreeDropOutcome::Refused, same, 0},
        {"Alpha (2)", "News", false, true, TreeDropOutcome::Refused, same, 0},
        {"Alpha (2)", "Second", false, true, TreeDropOutcome::Refused, same, 0},
        // 6: a channel onto a channel goes right after it.
        {"Main", "Second", false, true, TreeDropOutcome::Moved,
         "Yellow Page{Service{Directory Feed;};};Second;"
         "Main+{Folder{Inner;Radio{[p];};};News{[p];};Watch;};",
         0},
        // 7: siblings are reordered; a feed is never a sibling that moves.
        {"News", "Watch", false, true, TreeDropOutcome::Moved,
         "Yellow Page{Service{Directory "
         "Feed;};};Main+{Folder{Inner;Radio{Beta;};};Watch;News{[p];};};Second;",
         0},
        {"Inner", "Beta", false, true, TreeDropOutcome::Refused, same, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " onto " + c.target + (c.copy ? " with Ctrl" : ""));
        SampleTree sample(port);
        ASSERT_EQ(DescribeTree(port), kSampleTree);
        const TreeItem source = sample.Find(c.source);
        const TreeItem target = sample.Find(c.target);
        port.SelectItem(source);
        const std::string before = DescribeTree(port);
        std::vector<CMoveChannelRequest> requests;
        std::vector<TreeItem> requestTargets;
        const CTreeDropResult result = DropTreeItem(port, source, target, c.copy,
                                                    [&](TreeItem list, const CMoveChannelRequest& request) {
                                                        requests.push_back(request);
                                                        requestTargets.push_back(list);
                                                        return c.channelStored;
                                                    });
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(DescribeTree(port), c.tree.empty() ? before : c.tree);
        ASSERT_EQ(static_cast<int>(requests.size()), c.channelRequests);
        if (!requests.empty())
        {
            EXPECT_EQ(requestTargets[0], sample.radio);
            EXPECT_STREQ(requests[0].sourceList.GetString(), "default.mdb");
            EXPECT_STREQ(requests[0].feed.GetString(), "http://127.0.0.1:1/a.xml");
            EXPECT_EQ(requests[0].copy, c.copy);
        }
        if (c.outcome == TreeDropOutcome::Moved && result.item != kNoTreeItem)
        {
            EXPECT_EQ(port.GetSelectedItem(), result.item) << "the moved node stays selected";
        }
    }
    // A copy owns records of its own: changing one leaves the other alone.
    SampleTree sample(port);
    const CTreeDropResult copy = DropTreeItem(port, sample.watch, sample.second, true, nullptr);
    ASSERT_EQ(copy.outcome, TreeDropOutcome::Copied);
    port.GetItemData(copy.item)->SetText("changed");
    EXPECT_STREQ(port.GetItemData(sample.watch)->GetText().GetString(), "linux");
    port.DeleteAllItems();
}

// Removing a branch keeps the lists inside it; renaming follows the sibling rule.
inline void CheckRemoveAndRename(ITreePort& port)
{
    {
        SampleTree sample(port);
        RecordingMessageBox boxes;
        // The first top-level node is never removed.
        EXPECT_FALSE(ConfirmAndRemoveBranch(port, sample.directory));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "You can not remove the channel 'Yellow Page'.");
        boxes.QueueAnswer(kMessageBoxResultNo);
        EXPECT_FALSE(ConfirmAndRemoveBranch(port, sample.folder));
        EXPECT_EQ(DescribeTree(port), kSampleTree);
        EXPECT_TRUE(ConfirmAndRemoveBranch(port, sample.main));
        EXPECT_EQ(boxes.Texts().back(), "Are you sure you want to remove 'Main'?");
        // Both lists come back at the top level, closed, with their records and a placeholder.
        EXPECT_EQ(DescribeTree(port),
                  "Yellow Page{Service{Directory Feed;};};Second;Radio{[p];};News{[p];};");
        const TreeItem radio = sample.Find("Radio");
        EXPECT_STREQ(port.GetItemData(radio)->GetText().GetString(), "user1.mdb");
        EXPECT_EQ(GetItemKind(port, radio), TreeNodeList);
    }
    {
        SampleTree sample(port);
        EXPECT_FALSE(IsRenameAccepted(port, sample.watch, "NEWS")) << "a sibling differing only in case";
        EXPECT_TRUE(IsRenameAccepted(port, sample.watch, "Inner")) << "a node elsewhere";
        EXPECT_TRUE(IsRenameAccepted(port, sample.watch, "WATCH")) << "the node itself";
        EXPECT_FALSE(IsRenameAccepted(port, sample.main, "second")) << "top-level nodes are siblings";
        EXPECT_FALSE(IsRenameAccepted(port, sample.watch, ""));
        EXPECT_FALSE(IsRenameAccepted(port, sample.service, "Other")) << "the directory is not renamed";
    }
    port.DeleteAllItems();
}

// What the tree view sends and shows: menus by kind, lazy filling, and commands that carry the node
// they were chosen on.
inline void CheckTreeViewDecisions(ITreePort& port)
{
    using namespace FrameCommandIds;
    using namespace FrameMessages;
    SampleTree sample(port);
    RecordingFrame frame;
    RecordingMessageBox boxes;
    CTreeViewCore view(port, frame.router, nullptr);

    struct MenuCase
    {
        TreeItem item;
        unsigned menu;
        int subMenu;
    };
    const TreeItem placeholder = port.InsertItem(sample.radio, kNoTreeItem, "", 5, 5, nullptr);
    const MenuCase menus[] = {
        {sample.main, CTreeViewCore::kChannelMenu, 0},
        {sample.second, CTreeViewCore::kChannelMenu, 0},
        {sample.folder, CTreeViewCore::kFolderMenu, 1},
        {sample.inner, CTreeViewCore::kFolderMenu, 0},
        {sample.watch, CTreeViewCore::kWatchMenu, 0},
        {sample.news, CTreeViewCore::kListMenu, 0},
        {sample.radio, CTreeViewCore::kListMenu, 1},
        {sample.alpha, CTreeViewCore::kFeedMenu, 0},
        {sample.directory, CTreeViewCore::kDirectoryRootMenu, 0},
        {sample.service, CTreeViewCore::kDirectoryMenu, 0},
        {sample.directoryFeed, CTreeViewCore::kDirectoryFeedMenu, 0},
        {placeholder, 0, 0},
    };
    for (const MenuCase& c : menus)
    {
        const CTreeMenuChoice choice = view.OnContextMenu(c.item);
        EXPECT_EQ(choice.menu, c.menu) << port.GetItemText(c.item).GetString();
        EXPECT_EQ(choice.subMenu, c.subMenu) << port.GetItemText(c.item).GetString();
    }
    port.DeleteItem(placeholder);

    // A command acts on the node it was chosen on, whatever is selected.
    port.SelectItem(sample.gamma);
    view.OnContextMenu(sample.alpha);
    EXPECT_EQ(view.GetContextRoot(), sample.main);
    for (unsigned command : {kTreeUnsubscribe, kTreeProperties, kTreeMarkAllRead, kTreeRemoveOutdated})
    {
        view.OnContextMenu(sample.alpha);
        frame.sent.clear();
        EXPECT_TRUE(view.OnCommand(command));
        ASSERT_EQ(frame.sent.size(), 1u) << command;
        EXPECT_EQ(frame.sent[0].lParam, static_cast<std::intptr_t>(sample.alpha)) << command;
    }
    EXPECT_EQ(frame.sent[0].message, WM_APP_REMOVE_OUTDATED);
    view.OnContextMenu(sample.alpha);
    view.OnCommand(kTreeUnsubscribe);
    frame.sent.clear();
    view.OnCommand(kTreeProperties);
    EXPECT_TRUE(frame.sent.empty()) << "Unsubscribe forgets the node it acted on";
    view.OnCommand(kTreeNewChannel);
    ASSERT_EQ(frame.sent.size(), 1u) << "a new channel needs no node";
    EXPECT_EQ(frame.sent[0].message, WM_APP_NEW_CHANNEL);

    // Refresh selects the node first; View Source and Subscribe Now carry the URL.
    view.OnContextMenu(sample.alpha);
    frame.sent.clear();
    view.OnCommand(kTreeRefresh);
    EXPECT_EQ(port.GetSelectedItem(), sample.alpha);
    ASSERT_FALSE(frame.sent.empty());
    EXPECT_EQ(frame.sent.back().message, WM_APP_REFRESH_CHANNEL);
    frame.sent.clear();
    view.OnCommand(kTreeViewSource);
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].text, "http://127.0.0.1:1/a.xml");
    frame.sent.clear();
    view.OnCommand(kTreeSubscribeNow);
    view.OnCommand(kTreeRefreshDirectory);
    EXPECT_TRUE(frame.sent.empty()) << "directory commands only on directory nodes";
    view.OnContextMenu(sample.directoryFeed);
    view.OnCommand(kTreeSubscribeNow);
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].message, WM_APP_SUBSCRIBE_URL);
    EXPECT_EQ(frame.sent[0].text, "http://127.0.0.1:1/d.xml");

    // Opening a node whose first child is the loader's placeholder asks the frame to fill it.
    const TreeItem closedList =
        port.InsertItem(sample.second, kNoTreeItem, "Closed", 5, 5, Record("user2.mdb", TreeNodeList));
    port.InsertItem(closedList, kNoTreeItem, "", 5, 5, nullptr);
    port.InsertItem(sample.directory, kInsertFirst, "", 20, 20, nullptr);
    frame.sent.clear();
    view.OnItemExpanding(closedList);
    view.OnItemExpanding(sample.directory);
    view.OnItemExpanding(sample.news);
    ASSERT_EQ(frame.sent.size(), 2u) << "a list with its feeds opens as it is";
    EXPECT_EQ(frame.sent[0].message, WM_APP_LIST_EXPANDING);
    EXPECT_EQ(frame.sent[0].lParam, static_cast<std::intptr_t>(closedList));
    EXPECT_EQ(frame.sent[1].message, WM_APP_OPEN_DIRECTORY_COLLECTION);
    EXPECT_FALSE(port.ItemHasChildren(closedList)) << "the placeholder is gone";
    EXPECT_EQ(port.GetChildItem(sample.directory), sample.service);

    // Renaming: the rule decides, the frame hears of an accepted name with the node; a label editor
    // that cannot open says so.
    frame.sent.clear();
    EXPECT_FALSE(view.OnEndLabelEdit(sample.watch, "news"));
    EXPECT_STREQ(port.GetItemText(sample.watch).GetString(), "Watch");
    EXPECT_TRUE(view.OnEndLabelEdit(sample.watch, "Kernel"));
    EXPECT_STREQ(port.GetItemText(sample.watch).GetString(), "Kernel");
    ASSERT_EQ(frame.sent.size(), 1u);
    EXPECT_EQ(frame.sent[0].message, WM_APP_TREE_RENAMED);
    EXPECT_EQ(frame.sent[0].lParam, static_cast<std::intptr_t>(sample.watch));
    view.OnContextMenu(sample.watch);
    view.OnCommand(kTreeRename);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Unexpected error to modify \"Kernel\".");

    // Remove from the menu keeps lists, and never touches other kinds or the directory.
    view.OnContextMenu(sample.news);
    EXPECT_TRUE(view.OnCommand(kTreeRemove));
    view.OnContextMenu(sample.service);
    view.OnCommand(kTreeRemove);
    EXPECT_NE(sample.Find("News"), kNoTreeItem);
    EXPECT_NE(sample.Find("Service"), kNoTreeItem);
    view.OnContextMenu(sample.folder);
    view.OnCommand(kTreeRemove);
    EXPECT_EQ(sample.Find("Folder"), kNoTreeItem);
    EXPECT_EQ(port.GetParentItem(sample.Find("Radio")), kNoTreeItem);

    // Dragging: directory nodes and placeholders do not start; a drop ends the drag.
    EXPECT_FALSE(view.OnBeginDrag(sample.service));
    EXPECT_TRUE(view.OnBeginDrag(sample.watch));
    EXPECT_FALSE(view.OnBeginDrag(sample.main)) << "one drag at a time";
    EXPECT_EQ(view.OnDrop(kNoTreeItem, false).outcome, TreeDropOutcome::Refused);
    EXPECT_FALSE(view.IsDragging());
    port.DeleteAllItems();
}

// Channel icons: an image per icon file, added once; -1 for a file that is no icon.
inline void CheckIconImages(ITreePort& port, const std::string& folder)
{
    const std::string red = folder + "/red.ico";
    const std::string blue = folder + "/blue.ico";
    const std::string broken = folder + "/broken.ico";
    std::ofstream(red, std::ios::binary) << IconFileBytes(0xE0, 0x20, 0x20);
    std::ofstream(blue, std::ios::binary) << IconFileBytes(0x20, 0x20, 0xE0);
    std::ofstream(broken, std::ios::binary) << "<html>not an icon</html>";
    const int first = port.GetIconImage(red.c_str());
    EXPECT_EQ(first, TreeImages::kCount) << "after the tree's own images";
    EXPECT_EQ(port.GetIconImage(blue.c_str()), first + 1);
    EXPECT_EQ(port.GetIconImage(red.c_str()), first);
    EXPECT_EQ(port.GetIconImage(broken.c_str()), -1);
    EXPECT_EQ(port.GetIconImage((folder + "/absent.ico").c_str()), -1);
}

} // namespace quenlark::test
