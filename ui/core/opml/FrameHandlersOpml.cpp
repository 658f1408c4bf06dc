#include "ui/core/opml/FrameHandlersOpml.h"
#include "settings/StringTable.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/FrameForward.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/items/ChannelSubscription.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/opml/OpmlExport.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"

namespace
{

void OnImport(CMainFrameCore& frame)
{
    FileDialogRequest request;
    request.open = true;
    request.defaultExtension = "opml";
    request.flags = kOfnReadOnly | kOfnFileMustExist;
    request.filter = FileFilterWithAllFiles(kIdsFilterOutlineFiles, "*.opml; *xml");
    CUtf8String path;
    if (GetFileDialog(frame.GetServices().fileDialog).DoModal(request, path) == kFileDialogOk &&
        !path.IsEmpty())
        ImportOpmlFile(frame, path);
}

void OnExport(CMainFrameCore& frame)
{
    std::vector<CUtf8String> lists;
    std::vector<CUtf8String> labels;
    if (!frame.CollectRefreshList(kNoTreeItem, lists, 0) ||
        !frame.CollectRefreshList(kNoTreeItem, labels, 1) || lists.size() != labels.size())
        return;
    const int chosen = GetOpmlDialogs(frame.GetServices().opmlDialogs).ChooseList(labels, CUtf8String());
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < lists.size())
        ExportListOpml(GetFileDialog(frame.GetServices().fileDialog), lists[chosen], labels[chosen]);
}

} // namespace

bool ImportOpmlFile(CMainFrameCore& frame, const CUtf8String& path)
{
    ITreePort* tree = frame.GetPanes().tree;
    std::vector<CUtf8String> labels;
    if (tree == nullptr || !frame.CollectRefreshList(kNoTreeItem, labels, 1))
        return false;
    std::vector<CUtf8String> feeds;
    std::vector<CUtf8String> titles;
    int chosen = -1;
    if (!GetOpmlDialogs(frame.GetServices().opmlDialogs).ImportFile(labels, path, feeds, titles, chosen) ||
        chosen < 0 || static_cast<std::size_t>(chosen) >= labels.size())
        return false;
    const TreeItem list = FindTreeItem(*tree, labels[chosen], kNoTreeItem, TreeMatch::Label, TreeNodeList);
    if (list == kNoTreeItem)
        return false;
    SubscribeFeeds(frame, list, feeds, titles);
    return true;
}

bool SubscribeFeeds(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds,
                    const std::vector<CUtf8String>& titles, std::function<void(std::size_t)> done)
{
    std::vector<CFeedStore::CNewChannel> channels;
    for (std::size_t n = 0; n < feeds.size(); ++n)
        channels.push_back(CFeedStore::CNewChannel{feeds[n], n < titles.size() ? titles[n] : CUtf8String()});
    return ImportChannels(frame, list, channels, std::move(done));
}

void RegisterOpmlHandlers(CMainFrameCore& frame)
{
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kImport, [&frame]() { OnImport(frame); });
    commands.Register(FrameCommandIds::kExport, [&frame]() { OnExport(frame); });

    // A .opml file opened from the desktop or the command line.
    frame.GetRouter().Register(FrameMessages::WM_APP_OPEN_OPML_FILE,
                               [&frame](const CFrameCall& call) -> std::intptr_t {
                                   if (!CDiskFile::IsFilePath(call.text.GetString()))
                                       return 0;
                                   // Its dialog never opens behind a minimised window.
                                   BringFrameForward(frame);
                                   ImportOpmlFile(frame, call.text);
                                   return 0;
                               });
}
