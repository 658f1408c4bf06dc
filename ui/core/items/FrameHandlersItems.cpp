/*
 * Routes the item list's frame messages and commands to their handler functions. Each router entry
 * unpacks what its message carries (a click flag, a key code, or a row index behind lParam),
 * passes it on and returns 0. Every lambda captures the frame by reference, so the frame must
 * outlive its router and command table.
 */
#include "ui/core/items/FrameHandlersItems.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/CItemViewEvents.h"
#include "ui/core/items/ItemRendering.h"
#include "ui/core/tree/FrameHandlersTree.h"

#include "foundation/messaging/FrameMessages.h"

namespace
{

// The row index a row command carries the address of; -1 without one.
int RowOf(const CFrameCall& call)
{
    // A nonzero lParam is read as the address of an int holding the row; a zero lParam gives -1.
    return call.lParam != 0 ? *reinterpret_cast<const int*>(call.lParam) : -1;
}

} // namespace

void RegisterItemHandlers(CMainFrameCore& frame)
{
    CFrameMessageRouter& router = frame.GetRouter();
    router.Register(FrameMessages::WM_APP_ITEM_CLICKED, [&frame](const CFrameCall& call) -> std::intptr_t {
        // wParam tells OnItemClicked whether the click landed on the state icon.
        OnItemClicked(frame, call.wParam == kClickOnStateIcon);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_ITEM_KEYDOWN, [&frame](const CFrameCall& call) -> std::intptr_t {
        // wParam carries the key code, narrowed to long.
        OnItemKeyDown(frame, static_cast<long>(call.wParam));
        return 0;
    });
    router.Register(FrameMessages::WM_APP_OPEN_ITEM, [&frame](const CFrameCall&) -> std::intptr_t {
        OpenItem(frame);
        return 0;
    });
    router.Register(FrameMessages::WM_APP_DELETE_ITEM, [&frame](const CFrameCall& call) -> std::intptr_t {
        DeleteItem(frame, RowOf(call));
        return 0;
    });
    router.Register(FrameMessages::WM_APP_ARCHIVE_ITEM, [&frame](const CFrameCall& call) -> std::intptr_t {
        ArchiveItem(frame, RowOf(call));
        return 0;
    });
    router.Register(FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_NOW,
                    [&frame](const CFrameCall& call) -> std::intptr_t {
                        DownloadAttachment(frame, RowOf(call), /*now=*/true);
                        return 0;
                    });
    router.Register(FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_LATER,
                    [&frame](const CFrameCall& call) -> std::intptr_t {
                        DownloadAttachment(frame, RowOf(call), /*now=*/false);
                        return 0;
                    });
    CFrameCommands& commands = frame.GetCommands();
    commands.Register(FrameCommandIds::kExportPodcast, [&frame]() { ExportPodcast(frame); });
    // Delete acts on the pane that has the focus: the item list's selected row, else the tree's node.
    commands.Register(FrameCommandIds::kDelete, [&frame]() {
        // The tree is asked to delete only when DeleteActiveItemRow reports that it deleted
        // nothing.
        if (!DeleteActiveItemRow(frame))
            DeleteInTree(frame);
    });
}
