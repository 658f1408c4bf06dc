#include "ui/core/downloads/FrameHandlersDownloads.h"
#include "settings/StringTable.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/downloads/CTorrentCtrl.h"
#include "ui/core/downloads/IDownloadWindowsPort.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"

#include "foundation/messaging/FrameMessages.h"

bool AddTorrentFile(CDownloadManager* manager, const CUtf8String& path)
{
    ITorrentEngine* engine = manager != nullptr ? manager->GetEngine() : nullptr;
    CConfig* config = GetConfig();
    if (engine == nullptr || config == nullptr || path.IsEmpty())
        return false;
    engine->AddTorrent(path.GetString(), 0);
    char hash[kTorrentInfoHashSize] = {};
    if (!engine->GetInfoHashOfFile(path.GetString(), hash, static_cast<int>(sizeof(hash))))
        return false;
    // Kept in the torrent folder under its info-hash, where the BitTorrent window loads it from at
    // its next opening.
    CDiskFile folder(config->GetTorrentFolderPath());
    folder.CreateDirectories();
    const CUtf8String name = CUtf8String(hash) + ".torrent";
    const CDiskFile kept(folder.GetPath().GetString(), name.GetString());
    return kept.Exists() || CDiskFile::CopyFileByPolicy(path.GetString(), kept.GetPath().GetString(),
                                                        CDiskFile::kCopyIfMissing);
}

void RegisterDownloadHandlers(CMainFrameCore& frame)
{
    const auto runDownloadManager = [&frame]() {
        if (IDownloadWindowsPort* windows = frame.GetServices().downloadWindows)
            windows->RunDownloadManager(frame.GetDownloadManager(), frame.GetRouter());
    };
    const auto runTorrentManager = [&frame]() {
        if (IDownloadWindowsPort* windows = frame.GetServices().downloadWindows)
            windows->RunTorrentManager(frame.GetDownloadManager(), frame.GetRouter());
    };
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kDownloadManager, runDownloadManager);
    commands.Register(FrameCommandIds::kBitTorrentManager, runTorrentManager);

    // A .torrent handed over by the application: added, then shown in the BitTorrent window once
    // the sender has its answer (a modal window run from a message would hold the messages posted
    // behind it).
    frame.GetRouter().Register(
        FrameMessages::WM_APP_OPEN_TORRENT_FILE, [&frame](const CFrameCall& call) -> std::intptr_t {
            AddTorrentFile(frame.GetDownloadManager(), call.text);
            if (IDownloadWindowsPort* windows = frame.GetServices().downloadWindows)
                windows->RunTorrentManagerLater(frame.GetDownloadManager(), frame.GetRouter());
            return 0;
        });

    // "Open Torrent" of the BitTorrent window (its address in lParam): a file is asked for and
    // added, and the window hears of it by the same message, on which it fills its rows again.
    frame.GetRouter().Register(
        FrameMessages::WM_APP_BROWSE_TORRENT_FILE, [&frame](const CFrameCall& call) -> std::intptr_t {
            CUtf8String path;
            if (!PromptFileName(GetFileDialog(frame.GetServices().fileDialog), OpenTorrentFilter(),
                                /*open=*/true, "torrent", path))
                return 0;
            AddTorrentFile(frame.GetDownloadManager(), path);
            if (auto* window = reinterpret_cast<CTorrentCtrl*>(call.lParam))
                window->OnBrowseTorrentFile();
            return 0;
        });
}

CUtf8String OpenTorrentFilter()
{
    return FileFilterWithAllFiles(kIdsFilterTorrent, "*.torrent");
}
