#pragma once

// What the "News Feeds Directory Service" dialog decides, without its windows: its tree of
// directories (loaded from the directory list), adding, refreshing and removing directories,
// subscribing a feed and viewing a node's source through the main frame, and writing the list back
// when it closes.
//
// The list is written back only when it was read (or there was none) and something changed, so a
// list that did not parse is never replaced by what little the dialog shows; removing a directory
// with the Delete key asks first.

#include "ui/core/directory/CDirectoryNode.h"
#include "ui/core/frame/ITreePort.h"

class CFrameMessageRouter;

class CFeedBrowserCore
{
public:
    // `tree` is the dialog's tree, `frame` the main frame's messages; both must outlive this.
    // `caption` shows the dialog's title.
    CFeedBrowserCore(ITreePort& tree, CFrameMessageRouter& frame, CDirectoryNode::CaptionSink caption,
                     const CUtf8String& listPath);

    // Opening: the directories of the list, when the list exists; the title.
    void Open();

    // Add: a directory for the address, filled from its outlines.
    void Add(const CUtf8String& url);
    // Subscribe (button, menu, Enter or a double click): the selected feed goes to the frame.
    void Subscribe();
    // Refresh: the selected directory's outlines again.
    void Refresh();
    // "Remove Directory" from the menu: the selected directory goes at once.
    void RemoveDirectory();
    // The Delete key: the selected directory goes once the user says Yes.
    void DeleteKey();
    // "View Source": the selected node's address goes to the frame.
    void ViewSource();
    // A directory about to open: read when it was never read. False when it could not be read (the
    // branch stays closed).
    bool Expanding(TreeItem item);
    // The selection moved: the title follows.
    void SelectionChanged();

    // Close: the list is written when that is safe and something changed, and the frame told; a
    // failed write is told to the user. True when the list was written.
    bool Close();

    // The selected node's kind, -1 for none; Subscribe is for a feed, Refresh for a directory.
    int GetSelectedKind() const;
    // String 3000, with " : " and the directory's name when a node of a directory is selected.
    CUtf8String GetTitle() const;

private:
    TreeItem SelectedDirectory() const;
    void DeleteDirectory(TreeItem item);

    ITreePort& m_tree;
    CFrameMessageRouter& m_frame;
    CDirectoryNode m_node;
    CUtf8String m_listPath;
    // The directory job is set up (the list existed): refresh and expansion fetch only then.
    bool m_fetching = false;
    // Nothing the user had would be lost by writing the list: it was read, or there was none.
    bool m_writable = false;
    bool m_changed = false;
};
