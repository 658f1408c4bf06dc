#pragma once

// What the "News Feeds Directory Service" dialog decides, without its windows: its tree of
// directories (loaded from the directory list), adding, refreshing and removing directories,
// subscribing a feed and viewing a node's source through the main frame, and writing the list back
// when it closes.
//
// The list is written back only when it was read (or there was none) and something changed, so a
// list that did not parse is never replaced by what little the dialog shows; removing a directory
// with the Delete key asks first.
//
// Directories are fetched on a lane of the browser's own, the dialog at work meanwhile: a branch
// opens (or a new directory shows) once its document is there. Closing ends a fetch still running.

#include "ui/core/directory/CDirectoryNode.h"
#include "ui/core/frame/CFrameWorkQueue.h"
#include "ui/core/frame/ITreePort.h"

#include <atomic>
#include <memory>
#include <set>

class CFrameMessageRouter;
class COpmlOutlineReader;

class CFeedBrowserCore
{
public:
    // `tree` is the dialog's tree, `frame` the main frame's messages; both must outlive this.
    // `caption` shows the dialog's title.
    CFeedBrowserCore(ITreePort& tree, CFrameMessageRouter& frame, CDirectoryNode::CaptionSink caption,
                     const CUtf8String& listPath);
    // Ends a fetch still running; its result is dropped.
    ~CFeedBrowserCore();
    CFeedBrowserCore(const CFeedBrowserCore&) = delete;
    CFeedBrowserCore& operator=(const CFeedBrowserCore&) = delete;

    // Opening: the directories of the list, when the list exists; the title.
    void Open();

    // Add: a directory for the address, filled from its outlines once they are fetched.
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
    // A directory about to open: true when it was read. One never read stays closed (false) while
    // its document is fetched, and opens when it is there.
    bool Expanding(TreeItem item);
    // Whether a directory is being fetched.
    bool IsFetching() const { return m_running > 0; }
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
    // Fetches the directory's document on the lane, then fills the directory (kNoTreeItem: adds one
    // for the address).
    void FetchDirectory(TreeItem directory, const CUtf8String& url, bool afresh);
    void OnFetched(TreeItem directory, const CUtf8String& url, unsigned failure,
                   const COpmlOutlineReader& opml);

    ITreePort& m_tree;
    CFrameMessageRouter& m_frame;
    CDirectoryNode m_node;
    CUtf8String m_listPath;
    // The directory job is set up (the list existed): refresh and expansion fetch only then.
    bool m_fetching = false;
    // Nothing the user had would be lost by writing the list: it was read, or there was none.
    bool m_writable = false;
    bool m_changed = false;
    // Directories whose document is on its way; one removed meanwhile is forgotten.
    std::set<TreeItem> m_pending;
    int m_running = 0;
    std::shared_ptr<std::atomic<bool>> m_abort = std::make_shared<std::atomic<bool>>(false);
    // Follow-ups that come after the browser has gone find it gone through this.
    std::shared_ptr<CFeedBrowserCore*> m_self = std::make_shared<CFeedBrowserCore*>(this);
    CFrameWorkQueue m_work;
};
