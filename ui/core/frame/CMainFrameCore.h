#pragma once

// The main frame without its windows: its state (list mode, shown item, item query, refresh list,
// flags, semaphores, download manager, timers), its message router and commands, and the
// decisions of its life cycle. It talks to its panes, and asks for its dialogs, through ports that
// the window layer (or a test) attaches; every port may be missing.
//
// The handlers of every concern are registered by RegisterFrameHandlers (app/FrameHandlers.h).
//
// Sources by concern: CMainFrameCore.cpp (construction, ports),
// MainFrameStartup.cpp (creation steps, tree loading), MainFrameRefresh.cpp (refresh now, the
// refresh list and thread), MainFrameTimers.cpp (timers, download and directory threads, window
// state), MainFrameShutdown.cpp (closing down).

#include "feeds/CItemQuery.h"
#include "feeds/CPageFetchPool.h"
#include "feeds/FeedMaintenance.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/system/CSysSemaphore.h"
#include "podcasts/CDownloadManager.h"
#include "settings/CConfig.h"
#include "ui/core/frame/CFrameCommands.h"
#include "ui/core/frame/CFrameMessageRouter.h"
#include "ui/core/frame/CFrameServices.h"
#include "ui/core/frame/CFrameThread.h"
#include "ui/core/frame/CFrameTimers.h"
#include "ui/core/frame/CItemWork.h"
#include "ui/core/frame/CUserFetches.h"
#include "ui/core/frame/ITreePort.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CVersionFileTask;
class IBrowserPanePort;
class IEditFieldPort;
class IFrameWindowPort;
class IItemListPort;
class IStatusBarPort;
class ITrayIconPort;
class ITreeViewHost;
class CTaskbarNotifier;

// The channel the item list shows: its list database and feed URL.
struct CChannelKey
{
    CUtf8String list;
    CUtf8String feed;
};

// What the item list shows.
enum FrameListMode
{
    kListModeChannel = 0,
    kListModeSearch = 1,
    kListModeWatch = 2,
};

// The panes and windows the frame talks to; each may be null.
struct CFramePanes
{
    ITreePort* tree = nullptr;
    IItemListPort* items = nullptr;
    IBrowserPanePort* browser = nullptr;
    IStatusBarPort* status = nullptr;
    IFrameWindowPort* window = nullptr;
    IEditFieldPort* searchBox = nullptr;
    ITrayIconPort* tray = nullptr;
    ITreeViewHost* treeView = nullptr;
    CTaskbarNotifier* notifier = nullptr;
};

// What shutdown could not stop in time (the objects those threads use are then left alone).
struct CShutdownReport
{
    bool treeFileWritten = false;
    bool refreshEnded = true;
    bool feedJobsEnded = true;
    bool downloadThreadEnded = true;
    bool directoryThreadEnded = true;
    bool downloadWorkersEnded = true;
    bool pageFetchesEnded = true;
    bool versionCheckEnded = true;
    bool itemWorkEnded = true;

    bool AllEnded() const
    {
        return refreshEnded && feedJobsEnded && downloadThreadEnded && directoryThreadEnded &&
               downloadWorkersEnded && pageFetchesEnded && versionCheckEnded && itemWorkEnded;
    }
};

class CMainFrameCore
{
public:
    static constexpr unsigned kRefreshTimer = 1;
    static constexpr unsigned kDownloadTimer = CDownloadManager::kDownloadTimerId;
    static constexpr unsigned kDailyTimer = 3;
    // While the status bar names a running transfer: it is replaced once no transfer runs.
    static constexpr unsigned kTransferStatusTimer = 4;
    static constexpr unsigned long kTransferStatusMilliseconds = 1000;
    static constexpr unsigned long kDailyFirstMilliseconds = 600000;
    static constexpr unsigned long kDailyMilliseconds = 86400000;
    // How long closing waits for a running refresh pass, and then for everything else it stops.
    static constexpr unsigned kRefreshWaitMilliseconds = 60000;
    static constexpr unsigned kStopWaitMilliseconds = 15000;
    static constexpr const char* kUpdateScriptPath = "/cgi-bin/GetVersion.cgi";

    // The directory collection's part in the frame's life, given by its handlers: its node put into
    // the tree before the tree file is loaded, the directory list's reload from "directory.xml" run
    // on the directory thread, and what tells that reload to stop at shutdown (it must then end soon
    // and touch the frame no more). Each may be empty.
    struct DirectoryHooks
    {
        std::function<void(ITreePort& tree)> addRoot;
        std::function<void()> reload;
        std::function<void()> stop;
    };

    // The constructing thread is the UI thread. Makes the two semaphores (scan slots from
    // "nMaxScanningThreads" when it lies in 1..8, else 2; one compaction slot) and takes the tree
    // file's path from the preferences.
    CMainFrameCore();
    // Shuts down when that has not happened yet.
    ~CMainFrameCore();
    CMainFrameCore(const CMainFrameCore&) = delete;
    CMainFrameCore& operator=(const CMainFrameCore&) = delete;

    CFrameMessageRouter& GetRouter() { return m_router; }
    CFrameCommands& GetCommands() { return m_commands; }
    CFrameTimers& GetTimers() { return m_timers; }
    void AttachPanes(const CFramePanes& panes) { m_panes = panes; }
    const CFramePanes& GetPanes() const { return m_panes; }
    void AttachServices(const CFrameServices& services) { m_services = services; }
    const CFrameServices& GetServices() const { return m_services; }
    // The item list's and the browser pane's work off the UI thread.
    CItemWork& GetItemWork() { return m_itemWork; }
    // Fetches the user waits on, which Esc cancels.
    CUserFetches& GetUserFetches() { return m_userFetches; }
    void SetDirectoryHooks(DirectoryHooks hooks) { m_directory = std::move(hooks); }

    // Creation, after the panes exist: the tree file, the download manager, file types, the first
    // refresh, the update check and a download run.
    void OnCreateClient();
    // Then the bars' part and the timers: the list selector filled, timer 1 at the refresh rate
    // (a rate below 1 becomes 5 and is written back), timer 2 by the download scheduler, timer 3
    // at 10 minutes.
    void OnCreateBars();
    void OnTimer(unsigned id);
    // The status bar shows a text: one that names a transfer ("Downloading ...") is watched and
    // goes back to the idle text once no transfer runs any more.
    void ShowStatusText(const CUtf8String& text);
    // Minimised: into the tray when one is available, else left minimised as it is.
    void OnMinimized();
    // Restored or maximised: out of the tray, with a refresh when the icon was shown.
    void OnRestored();
    // The "Check for Update" command: the version file is fetched on a thread of its own and
    // WM_APP_VERSION_CHECKED follows.
    void CheckForUpdate() { StartUpdateCheck(); }

    // Starts a refresh pass unless one runs (or no list exists); saves "download.xml" on every
    // call after the first.
    void OnRefreshNow();
    // A pass now, or right after the one running (feeds just added must not wait for the timer).
    void RequestRefreshPass();
    // Starts the download starter thread unless a run is busy; false when none was started.
    bool StartDownloadThread();
    // Timer 1 at the refresh rate, through the one clamp (a rate below 1 becomes 5 and is written
    // back); also after the preferences change.
    void ArmRefreshTimer();
    // Timer 2 by the download scheduler (an interval or the next daily time); also after the
    // preferences change. Nothing without a download manager.
    void ArmDownloadTimer();
    // Remove All Outdated Feeds on the refresh thread (so never beside a refresh pass): every feed
    // of every list fetched again and its outdated items purged. Each list's name, then "done" or
    // the lists that failed, go to the status bar. False when nothing was started.
    bool StartRemoveAllOutdated();

    // The tree: the directory collection's node (by its hook), then what the tree file holds. A
    // tree file that cannot be read is set aside and the tree made anew: the default tree and a
    // list node for every list database of the subscription folder.
    void LoadFeedTree();
    // The lists in display order: mode 0 their database names, mode 1 their labels; `from` and
    // its descendants, or every list for kNoTreeItem. True when `out` holds any.
    bool CollectRefreshList(TreeItem from, std::vector<CUtf8String>& out, int mode) const;

    // Closing down: the normal window rectangle goes into the preferences, the tree file is
    // written, every timer and thread is stopped and joined (bounded), the panes and services are
    // emptied, and the download manager (which writes "download.xml") and the semaphores are
    // destroyed.
    CShutdownReport Shutdown();
    bool IsShutDown() const { return m_shutDown.load(); }

    // State read by the handlers of every concern.
    int GetListMode() const { return m_listMode; }
    void SetListMode(int mode) { m_listMode = mode; }
    TreeItem GetShownItem() const { return m_shownItem; }
    void SetShownItem(TreeItem item) { m_shownItem = item; }
    CItemQuery& GetItemQuery() { return m_itemQuery; }
    CChannelKey& GetChannelKey() { return m_channelKey; }
    const std::vector<CUtf8String>& GetRefreshList() const { return m_refreshList; }
    std::vector<CUtf8String>& GetRefreshList() { return m_refreshList; }
    bool IsRefreshRunning() const { return m_refreshRunning.load(); }
    bool IsInTray() const { return m_inTray.load(); }
    bool HasFirstPassMark() const { return m_firstPassMark; }
    unsigned long GetRefreshPeriod() const { return m_refreshPeriod; }
    unsigned long GetDownloadTimerId() const { return static_cast<unsigned long>(m_downloadTimerId.load()); }
    CSysSemaphore* GetScanSemaphore() const { return m_scanSemaphore.get(); }
    CSysSemaphore* GetCompactSemaphore() const { return m_compactSemaphore.get(); }
    CDownloadManager* GetDownloadManager() const { return m_downloadManager.get(); }
    // Where the frame's stores archive item pages. Shutdown closes it (and leaves it, null here, to
    // work that did not end in time).
    CPageFetchPool* GetPageFetches() const { return m_pageFetches.get(); }

    // The first refresh has been asked for, no refresh thread or feed job runs, and nothing posted
    // waits to be handled.
    bool IsRefreshIdle() const;

    // A file of the program's own that could not be written: its name and why, in one message box
    // (the program goes on with what it holds, and the next save tries again).
    void ShowSaveFailure(const CUtf8String& file, const CUtf8String& why);
    // A file that could not be read whole: its name, where it was set aside (empty: it was not, and
    // is not written over), `more` when given, and why.
    void ShowDamagedFile(const CUtf8String& file, const CUtf8String& keptAs, const CUtf8String& reason,
                         const CUtf8String& more);
    // The same, shown once the UI thread next handles what was posted (start-up runs before the
    // window is shown).
    void TellDamagedFile(const CUtf8String& file, const CUtf8String& keptAs, const CUtf8String& reason,
                         const CUtf8String& more);

private:
    void RefreshThreadProc(std::vector<CUtf8String> lists, bool firstPass, CFeedMaintenancePass* pass);
    // The list's feeds are refreshed: the window shows what they stored (not while in the tray).
    void PostListRefreshed(const CFeedMaintenancePass& pass, const CUtf8String& list);
    void RemoveAllOutdatedThreadProc(const std::vector<CUtf8String>& lists);
    void DownloadThreadProc();
    void StartUpdateCheck();
    // Tells about a damaged download.xml and has the failed saves of the queue told (MainFrameSaves.cpp).
    void WatchDownloadListFile();
    // Writes the credentials and the preferences at closing; a failure is told.
    void SaveSettingsFiles();
    void StartDirectoryThread();
    // Where the shell learns that this program opens feed, outline and torrent files.
    void RegisterFileTypes();
    // Passes whose jobs have all ended are dropped.
    void PruneFinishedPasses();

    CFrameMessageRouter m_router;
    CFrameCommands m_commands;
    CFrameTimers m_timers;
    CFramePanes m_panes;
    CFrameServices m_services;
    CItemWork m_itemWork;
    CUserFetches m_userFetches;

    CDiskFile m_treeFile;
    // The tree file could not be read nor set aside: it is never written over.
    bool m_treeFileProtected = false;
    TreeItem m_shownItem = kNoTreeItem;
    bool m_firstPassMark = false;
    int m_listMode = kListModeChannel;
    CItemQuery m_itemQuery;
    CChannelKey m_channelKey;
    std::vector<CUtf8String> m_refreshList;
    unsigned long m_refreshPeriod = 0;
    std::atomic<long> m_downloadTimerId{0};
    std::atomic<bool> m_refreshRunning{false};
    // Asked for while a pass ran: one more pass when it ends.
    std::atomic<bool> m_refreshAgain{false};
    std::atomic<bool> m_inTray{false};
    std::atomic<bool> m_shutDown{false};

    std::unique_ptr<CSysSemaphore> m_scanSemaphore;
    std::unique_ptr<CSysSemaphore> m_compactSemaphore;
    std::unique_ptr<CDownloadManager> m_downloadManager;
    std::unique_ptr<CPageFetchPool> m_pageFetches;
    std::unique_ptr<CVersionFileTask> m_versionCheck;
    // One per refresh pass; a pass's feed jobs may outlive its thread.
    mutable std::mutex m_passesLock;
    std::vector<std::unique_ptr<CFeedMaintenancePass>> m_passes;
    DirectoryHooks m_directory;

    CFrameThread m_refreshThread;
    CFrameThread m_downloadThread;
    CFrameThread m_directoryThread;
};
