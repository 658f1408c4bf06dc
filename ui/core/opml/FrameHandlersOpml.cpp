#include "ui/core/opml/FrameHandlersOpml.h"
#include "settings/StringTable.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/SubscriptionTree.h"
#include "ui/core/items/ItemListFrame.h"
#include "ui/core/opml/FrameOpml.h"
#include "ui/core/opml/IOpmlDialogPort.h"
#include "ui/core/opml/OpmlExport.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"

#include <set>
#include <string>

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
    int chosen = -1;
    if (!GetOpmlDialogs(frame.GetServices().opmlDialogs).ImportFile(labels, path, feeds, chosen) ||
        chosen < 0 || static_cast<std::size_t>(chosen) >= labels.size())
        return false;
    const TreeItem list = FindTreeItem(*tree, labels[chosen], kNoTreeItem, TreeMatch::Label, TreeNodeList);
    if (list == kNoTreeItem)
        return false;
    SubscribeFeeds(frame, list, feeds);
    return true;
}

std::size_t SubscribeFeeds(CMainFrameCore& frame, TreeItem list, const std::vector<CUtf8String>& feeds)
{
    std::set<std::string> done;
    std::size_t subscribed = 0;
    for (const CUtf8String& feed : feeds)
    {
        if (!done.insert(feed.GetString()).second)
            continue;
        if (ShowChannel(frame, list, feed, CUtf8String(), /*autoArchive=*/false, /*autoDownload=*/false))
            ++subscribed;
    }
    return subscribed;
}

void RegisterOpmlHandlers(CMainFrameCore& frame)
{
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kImport, [&frame]() { OnImport(frame); });
    commands.Register(FrameCommandIds::kExport, [&frame]() { OnExport(frame); });

    // A .opml file opened from the desktop or the command line.
    frame.GetRouter().Register(FrameMessages::WM_APP_OPEN_OPML_FILE,
                               [&frame](const CFrameCall& call) -> std::intptr_t {
                                   if (CDiskFile::IsFilePath(call.text.GetString()))
                                       ImportOpmlFile(frame, call.text);
                                   return 0;
                               });
}
