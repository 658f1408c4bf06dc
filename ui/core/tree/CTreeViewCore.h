#pragma once

// The subscription tree view without its window: what selecting, double-clicking, expanding,
// right-clicking, renaming, dragging and the context commands do to the tree and which messages
// they send to the main frame. The window layer forwards its tree control's events here and shows
// the context menu it is told to.
//
// Every command carries the node it was invoked on (the context item: the node last right-clicked,
// double-clicked or selected), never just "the selected node", so that a command chosen on one node
// cannot act on another.

#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/ITreePort.h"
#include "ui/core/tree/TreeDrop.h"

// What the decisions need of the tree window beyond the tree itself.
class ITreeViewHost
{
public:
    virtual ~ITreeViewHost() = default;
    // Opens the label editor on the item; false when none could be opened.
    virtual bool StartLabelEdit(TreeItem item) = 0;
    // The tree has the keyboard focus (the active pane of the frame).
    virtual bool IsActivePane() const = 0;
};

// A context menu: the menu resource and which of its sub-menus; menu 0 for none.
struct CTreeMenuChoice
{
    unsigned menu = 0;
    int subMenu = 0;
};

class CTreeViewCore
{
public:
    // Menu resources of the context menus, by the kind of the node.
    static constexpr unsigned kChannelMenu = 194;
    static constexpr unsigned kFolderMenu = 187;
    static constexpr unsigned kWatchMenu = 214;
    static constexpr unsigned kListMenu = 181;
    static constexpr unsigned kFeedMenu = 180;
    static constexpr unsigned kDirectoryRootMenu = 168;
    static constexpr unsigned kDirectoryMenu = 257;
    static constexpr unsigned kDirectoryFeedMenu = 258;

    // Messages go to `frame` (sent, on the UI thread). The host may be null (no label editor).
    CTreeViewCore(ITreePort& tree, CFrameMessageRouter& frame, ITreeViewHost* host);

    TreeItem GetContextItem() const { return m_contextItem; }
    TreeItem GetContextRoot() const { return m_contextRoot; }

    // The selection changed to `item`: it becomes the context item and the frame shows it.
    void OnSelectionChanged(TreeItem item);
    void OnDoubleClick(TreeItem item);
    // Before the item opens: a node whose first child is the loader's placeholder loses it and the
    // frame fills it (a list's feeds, a directory's outlines, the directory collection).
    void OnItemExpanding(TreeItem item);

    // A right click (or the menu key) on the item: it becomes the context item; the menu to show.
    CTreeMenuChoice OnContextMenu(TreeItem item);
    // A context menu command on the context item; false when the id is none of the tree's commands.
    bool OnCommand(unsigned id);

    // Whether the item's label may be edited at all (directory nodes and placeholders never).
    bool CanEditLabel(TreeItem item) const;
    // The editor closed with a new label: true when the rename rule took it (the label is then set
    // and the frame told); false leaves the old label.
    bool OnEndLabelEdit(TreeItem item, const CUtf8String& label);

    // Dragging: false when the item cannot be dragged (or a drag is on already).
    bool OnBeginDrag(TreeItem item);
    bool IsDragging() const { return m_dragItem != kNoTreeItem; }
    // The button was released over `target` (kNoTreeItem: over no node); `copy` when Ctrl alone was
    // held. Ends the drag.
    CTreeDropResult OnDrop(TreeItem target, bool copy);
    void OnDragCancelled() { m_dragItem = kNoTreeItem; }

private:
    void SetContext(TreeItem item);
    std::intptr_t Send(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                       const CUtf8String& text = CUtf8String());
    void EditContextLabel();
    void RemoveContextItem();

    ITreePort& m_tree;
    CFrameMessageRouter& m_frame;
    ITreeViewHost* m_host;
    TreeItem m_contextItem = kNoTreeItem;
    TreeItem m_contextRoot = kNoTreeItem;
    TreeItem m_dragItem = kNoTreeItem;
};
