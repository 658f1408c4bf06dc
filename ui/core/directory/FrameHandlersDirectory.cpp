#include "ui/core/directory/FrameHandlersDirectory.h"
#include "ui/core/directory/DirectoryList.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/IFrameWindowPort.h"

#include "feeds/COpmlOutlineReader.h"
#include "foundation/messaging/FrameMessages.h"

#include <memory>
#include <mutex>

namespace
{

// What the directory thread shares with the frame: the way back to the UI thread, until the frame
// stops the thread's work at shutdown (a thread still running then may outlive the frame).
class CDirectoryThreadLink
{
public:
    explicit CDirectoryThreadLink(CFrameMessageRouter& router) : m_router(&router) {}

    const std::atomic<bool>* GetAbort() const { return &m_abort; }

    // Hands `work` to the UI thread unless the frame has stopped the thread's work.
    void Deliver(std::function<void()> work)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_router != nullptr)
            m_router->CallOnUiThread(std::move(work));
    }

    // Ends a running fetch; once this returns nothing is handed over, nor being handed over.
    void Stop()
    {
        m_abort = true;
        std::lock_guard<std::mutex> hold(m_lock);
        m_router = nullptr;
    }

private:
    std::atomic<bool> m_abort{false};
    std::mutex m_lock;
    CFrameMessageRouter* m_router;
};

// The wait cursor for as long as the UI thread fetches.
class CBusyScope
{
public:
    explicit CBusyScope(IFrameWindowPort* window) : m_window(window)
    {
        if (m_window != nullptr)
            m_window->SetBusy(true);
    }
    ~CBusyScope()
    {
        if (m_window != nullptr)
            m_window->SetBusy(false);
    }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    IFrameWindowPort* m_window;
};

// The directory collection of the frame's tree; false without a tree or a collection node.
bool CollectionNode(CMainFrameCore& frame, CDirectoryNode& node)
{
    ITreePort* tree = frame.GetPanes().tree;
    const TreeItem root = tree != nullptr ? FindDirectoryRoot(*tree) : kNoTreeItem;
    if (root == kNoTreeItem)
        return false;
    node.Set(GetDirectoryListPath(), tree, root);
    return true;
}

// The collection's directory of that address, or kNoTreeItem (it went while its document came).
TreeItem FindCollectionDirectory(const CDirectoryNode& node, const CUtf8String& url)
{
    const ITreePort& tree = *node.GetTree();
    for (TreeItem item = tree.GetChildItem(node.GetParent()); item != kNoTreeItem;
         item = tree.GetNextSiblingItem(item))
    {
        const CTreeItemData* data = tree.GetItemData(item);
        if (data != nullptr && data->GetKind() == TreeNodeDirectory && data->GetText().Equals(url))
            return item;
    }
    return kNoTreeItem;
}

void FetchCollectionDirectory(CMainFrameCore& frame, const std::shared_ptr<CDirectoryThreadLink>& link,
                              const CUtf8String& url)
{
    frame.GetItemWork().Transfers().Post([&frame, link, url]() -> CFrameWorkQueue::FollowUp {
        auto opml = std::make_shared<COpmlOutlineReader>();
        const unsigned failure = FetchDirectoryDocument(url, /*afresh=*/false, link->GetAbort(), *opml);
        return [&frame, url, failure, opml]() {
            CDirectoryNode node;
            const TreeItem directory =
                CollectionNode(frame, node) ? FindCollectionDirectory(node, url) : kNoTreeItem;
            if (directory == kNoTreeItem)
                return;
            if (failure != 0)
                ShowDirectoryFailure(failure, url);
            FillDirectoryNode(node, directory, failure == 0 ? opml.get() : nullptr);
        };
    });
}

} // namespace

void RegisterDirectoryHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();

    // Command 32836 (wParam 1) and the first opening of the collection (wParam 0): the directories
    // of the list, those saved open filled at once.
    router.Register(FrameMessages::WM_APP_OPEN_DIRECTORY_COLLECTION,
                    [&frame](const CFrameCall&) -> std::intptr_t {
                        CDirectoryNode node;
                        if (!CollectionNode(frame, node))
                            return 0;
                        CBusyScope busy(frame.GetPanes().window);
                        ReloadDirectoryCollection(node);
                        return 0;
                    });

    auto link = std::make_shared<CDirectoryThreadLink>(router);

    // Command 219 on a directory (wParam 1) and the first opening of one (wParam 0): its outlines
    // again, through the one-day cache, fetched on the transfers lane with the window at work; the
    // branch fills when the document is there.
    router.Register(
        FrameMessages::WM_APP_REFRESH_DIRECTORY, [&frame, link](const CFrameCall& call) -> std::intptr_t {
            CDirectoryNode node;
            if (!CollectionNode(frame, node))
                return 0;
            const CTreeItemData* data = node.GetTree()->GetItemData(static_cast<TreeItem>(call.lParam));
            if (data == nullptr || data->GetKind() != TreeNodeDirectory)
                return 0;
            FetchCollectionDirectory(frame, link, data->GetText());
            return 0;
        });

    // The directory browser saved the list: an open collection shows the new one, a closed one reads
    // it when it is opened; a list saved for the first time brings the collection node.
    router.Register(FrameMessages::WM_APP_DIRECTORY_SAVED, [&frame](const CFrameCall&) -> std::intptr_t {
        ITreePort* tree = frame.GetPanes().tree;
        if (tree == nullptr)
            return 0;
        CDirectoryNode node;
        if (!CollectionNode(frame, node))
            AddDirectoryRoot(*tree, GetDirectoryListPath().GetString());
        else if (tree->IsExpanded(node.GetParent()))
        {
            CBusyScope busy(frame.GetPanes().window);
            ReloadDirectoryCollection(node);
        }
        else
            ResetDirectoryBranch(*tree, node.GetParent());
        return 0;
    });

    // The daily reload: the directory thread reads the list and fetches and parses the documents;
    // the UI thread puts them into the tree and shows what went wrong.
    CMainFrameCore::DirectoryHooks hooks;
    hooks.addRoot = [](ITreePort& tree) { AddDirectoryRoot(tree, GetDirectoryListPath().GetString()); };
    hooks.reload = [link, &frame]() {
        auto result = std::make_shared<CDirectoryReloadResult>();
        ReloadDirectoryXml(GetDirectoryListPath().GetString(), link->GetAbort(), *result);
        link->Deliver([&frame, result]() {
            CDirectoryNode node;
            if (CollectionNode(frame, node))
                ApplyDirectoryReload(node, *result);
        });
    };
    hooks.stop = [link]() { link->Stop(); };
    frame.SetDirectoryHooks(std::move(hooks));
}
