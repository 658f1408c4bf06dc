#include "settings/StringTable.h"
#include "ui/core/common/FileDialogOptions.h"
#include "ui/core/common/IFileDialogPort.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IBrowserPanePort.h"
#include "ui/core/frame/IItemListPort.h"
#include "ui/core/items/RssExport.h"
#include "ui/core/opml/FrameHandlersOpml.h"
#include "ui/core/opml/OpmlExport.h"

#include "foundation/files/AtomicFile.h"

namespace
{

// What there is to save, in the order the dialog offers it; the first is the default.
enum SaveKind
{
    kSavePage = 1,
    kSaveItems = 2,
    kSaveOutline = 4,
};

struct CSaveKind
{
    SaveKind kind;
    const char* extension;
    unsigned description; // in the string table
    const char* patterns;
};

const CSaveKind kSaveKinds[] = {
    {kSavePage, "htm", kIdsFilterWebPage, "*.htm; *html"},
    {kSaveItems, "rss", kIdsFilterFeed, "*.rss"},
    {kSaveOutline, "opml", kIdsFilterOutline, "*.opml"},
};

// The extension of the path's file name, lower-cased; empty without one.
CUtf8String Extension(const CUtf8String& path)
{
    const CDiskFile file(path.GetString());
    const CUtf8String name(file.GetFileName());
    const int dot = name.ReverseFind('.');
    if (dot <= 0)
        return CUtf8String();
    CUtf8String extension(name.GetString() + dot + 1);
    extension.MakeLower();
    return extension;
}

void OnFileSave(const CMainFrameCore& frame)
{
    const CFramePanes& panes = frame.GetPanes();
    CUtf8String page;
    const bool hasPage = panes.browser != nullptr && panes.browser->GetPageSource(page) && !page.IsEmpty();
    const bool hasRows = panes.items != nullptr && panes.items->GetRowCount() > 0;
    const TreeItem selected = panes.tree != nullptr ? panes.tree->GetSelectedItem() : kNoTreeItem;
    // Only nodes that make outlines: a watch, a feed or a directory node would give an empty one.
    const int kind = selected != kNoTreeItem ? GetItemKind(*panes.tree, selected) : -1;
    const bool hasOutline = kind == TreeNodeChannel || kind == TreeNodeFolder || kind == TreeNodeList;

    const unsigned offered =
        (hasPage ? kSavePage : 0) | (hasRows ? kSaveItems : 0) | (hasOutline ? kSaveOutline : 0);
    FileDialogRequest request;
    request.open = false;
    request.flags = kOfnOverwritePrompt | kOfnHideReadOnly;
    for (const CSaveKind& save : kSaveKinds)
    {
        if ((offered & save.kind) == 0)
            continue;
        if (request.defaultExtension.IsEmpty())
            request.defaultExtension = save.extension;
        else
            request.filter << "|";
        request.filter << FileFilterPair(save.description, save.patterns);
    }
    if (request.defaultExtension.IsEmpty())
        return;
    request.filter << "||";

    CUtf8String chosen;
    if (GetFileDialog(frame.GetServices().fileDialog).DoModal(request, chosen) != kFileDialogOk ||
        chosen.IsEmpty())
        return;
    // A name typed without an extension is saved with the default one, as the dialog proposes.
    const CUtf8String path = ProposedFileName(/*open=*/false, chosen, request.defaultExtension);
    const CUtf8String extension = Extension(path);
    // Only what was offered is saved: any other extension saves nothing.
    if ((extension.Equals("htm") || extension.Equals("html")) && hasPage)
        WriteFileAtomically(path.GetString(), std::string_view(page.GetString(), page.GetLength()));
    else if (extension.Equals("rss") && hasRows)
        ExportRss(*panes.items, path.GetString());
    else if (extension.Equals("opml") && hasOutline)
        SaveTreeAsOpml(*panes.tree, selected, path.GetString());
}

} // namespace

void RegisterSaveHandlers(CMainFrameCore& frame)
{
    frame.GetCommands().Register(FrameCommandIds::kFileSave, [&frame]() { OnFileSave(frame); });
}
