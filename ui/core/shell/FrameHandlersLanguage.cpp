/*
 * Registers one frame command per Language-menu entry. Each command passes its menu position to
 * OnSwitchLanguage and reports itself enabled, with the check mark fixed at registration.
 */
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/shell/CUiLanguage.h"
#include "ui/core/shell/FrameHandlersShell.h"

void RegisterLanguageHandlers(CMainFrameCore& frame, CUiLanguage& language)
{
    for (const CLanguageMenuEntry& entry : language.BuildLanguageMenu())
    {
        // Commands are numbered in enumeration order, so the offset from the first command is the
        // index.
        const std::size_t index = entry.command - CUiLanguage::kFirstLanguageCommand;
        frame.GetCommands().Register(
            entry.command, [&language, index]() { language.OnSwitchLanguage(index); },
            [checked = entry.checked]() {
                return CCommandState{true, checked};
            });
    }
}
