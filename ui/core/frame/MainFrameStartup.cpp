/*
 * Builds the frame's working state when its window is created: loads the subscription tree,
 * creates the download manager and reports a damaged queue file, registers file types, then starts
 * the first refresh, the update check and the download thread. OnCreateBars afterwards fills the
 * list selector and arms the refresh, download and daily timers. LoadFeedTree fills m_refreshList,
 * which gates the selector. The tree must be loaded before OnRefreshNow collects its lists, and
 * the download manager must exist before its file is watched or its engine checked.
 */
#include "ui/core/frame/CMainFrameCore.h"

#include "foundation/desktop/IMessageBoxPort.h"
#include "platform/desktop/FileAssociations.h"
#include "platform/desktop/XdgDesktop.h"
#include "settings/StringTable.h"
#include "ui/core/frame/CTreeFile.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IFrameWindowPort.h"
#include "ui/core/frame/ProductSite.h"
#include "ui/core/frame/RefreshPeriod.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "web/CVersion.h"
#include "web/CVersionFileTask.h"

void CMainFrameCore::OnCreateClient()
{
    // Loaded first, because OnRefreshNow below collects its lists from this tree.
    LoadFeedTree();
    m_downloadManager = std::make_unique<CDownloadManager>();
    WatchDownloadListFile();
    RegisterFileTypes();
    OnRefreshNow();
    StartUpdateCheck();
    StartDownloadThread();
    // The manager's menu command is removed when the download manager reports no engine.
    if (m_downloadManager->GetEngine() == nullptr && m_panes.window != nullptr)
        m_panes.window->RemoveMenuCommand(FrameCommandIds::kBitTorrentManager);
}

void CMainFrameCore::OnCreateBars()
{
    std::vector<CUtf8String> labels;
    // The selector is filled only when the loaded tree yielded lists; mode 1 collects the names by
    // label rather than by text.
    if (!m_refreshList.empty() && CollectRefreshList(kNoTreeItem, labels, 1) && m_panes.window != nullptr)
        m_panes.window->FillListSelector(labels);

    ArmRefreshTimer();
    ArmDownloadTimer();
    // Fires first after kDailyFirstMilliseconds; OnTimer then re-arms it with kDailyMilliseconds.
    m_timers.SetTimer(kDailyTimer, kDailyFirstMilliseconds);
}

void CMainFrameCore::ArmDownloadTimer()
{
    if (m_downloadManager)
        m_downloadTimerId = m_downloadManager->ScheduleDownloadTimer(&m_timers, kDownloadTimer);
}

void CMainFrameCore::ArmRefreshTimer()
{
    CConfig* config = GetConfig();
    if (config == nullptr)
        return;
    CGeneralSettings general = config->GetGeneralSettings();
    const int minutes = ClampRefreshMinutes(general.nRefreshRate);
    // Only a stored rate below 1 is replaced by its clamped value; any other rate the clamp
    // changes stays in the settings, and only the timer uses the clamped minutes.
    if (minutes != general.nRefreshRate && general.nRefreshRate < 1)
    {
        general.nRefreshRate = minutes;
        config->SetGeneralSettings(general);
    }
    m_refreshPeriod = RefreshPeriodMilliseconds(minutes);
    m_timers.SetTimer(kRefreshTimer, m_refreshPeriod);
}

void CMainFrameCore::LoadFeedTree()
{
    ITreePort* tree = m_panes.tree;
    if (tree == nullptr || m_treeFile.GetPath().IsEmpty())
        return;
    // The directory root goes in before the file's nodes are read.
    if (m_directory.addRoot)
        m_directory.addRoot(*tree);
    const CTreeFile::ListFiller fill = [](ITreePort& target, TreeItem list) {
        return FillListNode(target, list);
    };
    CUtf8String keptAs;
    CUtf8String reason;
    const TreeFileLoad loaded =
        CTreeFile::Load(m_treeFile.GetPath().GetString(), *tree, fill, &keptAs, &reason);
    if (loaded == TreeFileLoad::Unreadable)
    {
        // Nothing the user had may be out of reach: the default tree and every list database of the
        // subscription folder. A file that could not be set aside is never written over.
        m_treeFileProtected = keptAs.IsEmpty();
        CConfig* config = GetConfig();
        CUtf8String defaultTree;
        CUtf8String listFolder;
        if (config != nullptr)
        {
            // Without a program folder the fallback gets an empty default-tree path.
            if (!config->GetProgramFolder().IsEmpty())
                defaultTree =
                    CDiskFile(config->GetProgramFolder().GetString(), "subscription/config.xml").GetPath();
            listFolder = config->GetSubscriptionFolder().GetPath();
        }
        CTreeFile::BuildFallbackTree(*tree, defaultTree.GetString(), listFolder.GetString(), fill);
        TellDamagedFile(m_treeFile.GetPath(), keptAs, reason,
                        FormatResourceString(kIdsTreeRebuilt, listFolder));
    }
    // A missing file skips the collection; a loaded or rebuilt tree fills m_refreshList.
    if (loaded != TreeFileLoad::Missing)
        CollectRefreshList(kNoTreeItem, m_refreshList, 0);
}

bool CMainFrameCore::CollectRefreshList(TreeItem from, std::vector<CUtf8String>& out, int mode) const
{
    // Cleared first, so a missing tree yields false with an empty vector.
    out.clear();
    if (m_panes.tree != nullptr)
        out = CollectListNames(*m_panes.tree, from, mode == 0 ? TreeMatch::Text : TreeMatch::Label);
    return !out.empty();
}

void CMainFrameCore::RegisterFileTypes()
{
    // Nothing in the preferences asks the user to let the program take over the defaults chosen
    // for its types or the media players' .mp3 and .wpl: it takes only the types without a choice.
    ::RegisterFileTypes(GetProgramFilePath(), /*userConsents=*/false);
}

void CMainFrameCore::StartUpdateCheck()
{
    CConfig* config = GetConfig();
    if (config == nullptr || config->GetTempFolder().GetPath().IsEmpty())
        return;
    CDiskFile folder(config->GetTempFolder());
    folder.CreateDirectories();
    CDiskFile target(config->GetTempFolder().GetPath().GetString(), CVersion::kFileName);
    // Deleted before the task starts, so a version file found there afterwards comes from this
    // check.
    target.Delete();
    // Shutdown cancels and joins this task.
    m_versionCheck =
        std::make_unique<CVersionFileTask>(GetProductHost() + kUpdateScriptPath, target, &m_router);
}
