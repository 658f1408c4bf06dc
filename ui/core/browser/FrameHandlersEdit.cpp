/*
 * Registers the frame's Cut, Copy and Paste commands, each with an action and a state query that
 * are meant to agree. The search box is tried first: its helpers report whether they acted, and
 * only when they did not does the command fall to the browser pane, and then only if that pane
 * says it can take it. Panes are looked up each time a handler runs, so panes attached or removed
 * after registration are seen.
 */
#include "ui/core/browser/FrameHandlersBrowser.h"
#include "ui/core/browser/SearchBoxEditing.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/frame/IBrowserPanePort.h"

#include "foundation/desktop/Clipboard.h"

// While the search box has the focus the edit commands act on its text; otherwise they go to the
// browser pane when it can take them.
void RegisterEditHandlers(CMainFrameCore& frame)
{
    CFrameCommands& commands = frame.GetCommands();
    // The handlers copy these lambdas, which hold the frame by reference, so the frame must
    // outlive its registered commands.
    auto searchBox = [&frame]() { return frame.GetPanes().searchBox; };
    auto browser = [&frame]() { return frame.GetPanes().browser; };

    commands.Register(
        FrameCommandIds::kEditCut,
        [=]() {
            // Cut reaches the browser when there is no search box or CutSearchText declines, for
            // example because the box lacks the focus or its selection is empty.
            if ((searchBox() == nullptr || !CutSearchText(*searchBox())) && browser() != nullptr &&
                browser()->CanCut())
                browser()->Cut();
        },
        [=]() {
            const bool enabled = (searchBox() != nullptr && CanCutOrCopySearchText(*searchBox())) ||
                                 (browser() != nullptr && browser()->CanCut());
            return CCommandState{enabled, false};
        });
    commands.Register(
        FrameCommandIds::kEditCopy,
        [=]() {
            if ((searchBox() == nullptr || !CopySearchText(*searchBox())) && browser() != nullptr &&
                browser()->CanCopy())
                browser()->Copy();
        },
        [=]() {
            const bool enabled = (searchBox() != nullptr && CanCutOrCopySearchText(*searchBox())) ||
                                 (browser() != nullptr && browser()->CanCopy());
            return CCommandState{enabled, false};
        });
    commands.Register(
        FrameCommandIds::kEditPaste,
        [=]() {
            // Paste into the search box needs only its focus; if the clipboard is then empty,
            // nothing is pasted and the command stops here without trying the browser.
            if (searchBox() != nullptr && CanPasteIntoSearchText(*searchBox()))
            {
                PasteIntoSearchText(*searchBox());
                return;
            }
            // The browser's paste also needs text on the clipboard, the same test the state query
            // below makes.
            if (browser() != nullptr && browser()->CanPaste() && IsClipboardTextAvailable())
                browser()->Paste();
        },
        [=]() {
            const bool enabled =
                (searchBox() != nullptr && CanPasteIntoSearchText(*searchBox())) ||
                (browser() != nullptr && browser()->CanPaste() && IsClipboardTextAvailable());
            return CCommandState{enabled, false};
        });
}
