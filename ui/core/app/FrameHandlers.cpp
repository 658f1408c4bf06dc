/*
 * Gathers the registration of every concern of this layer into one call: each group's function
 * runs once, in this fixed order from life cycle to subscriptions, and each is handed the same
 * frame, so all of them register on that one frame.
 */
#include "ui/core/app/FrameHandlers.h"

#include "ui/core/browser/FrameHandlersBrowser.h"
#include "ui/core/directory/FrameHandlersDirectory.h"
#include "ui/core/downloads/FrameHandlersDownloads.h"
#include "ui/core/frame/FrameHandlersLifeCycle.h"
#include "ui/core/items/FrameHandlersItems.h"
#include "ui/core/opml/FrameHandlersOpml.h"
#include "ui/core/preferences/FrameHandlersPreferences.h"
#include "ui/core/search/FrameHandlersSearch.h"
#include "ui/core/shell/FrameHandlersShell.h"
#include "ui/core/subscriptions/FrameHandlersSubscriptions.h"
#include "ui/core/tree/FrameHandlersTree.h"

void RegisterFrameHandlers(CMainFrameCore& frame)
{
    RegisterLifeCycleHandlers(frame);
    RegisterStatusHandlers(frame);
    RegisterRefreshHandlers(frame);
    RegisterEditHandlers(frame);
    RegisterPreferencesHandlers(frame);
    RegisterDirectoryHandlers(frame);
    RegisterSaveHandlers(frame);
    RegisterTreeHandlers(frame);
    RegisterTreeListHandlers(frame);
    RegisterItemHandlers(frame);
    RegisterViewHandlers(frame);
    RegisterBrowserHandlers(frame);
    RegisterTrayHandlers(frame);
    RegisterOpmlHandlers(frame);
    RegisterSearchHandlers(frame);
    RegisterDirectoryBrowserHandlers(frame);
    RegisterDownloadHandlers(frame);
    RegisterSubscriptionHandlers(frame);
}
