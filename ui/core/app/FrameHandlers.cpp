#include "ui/core/app/FrameHandlers.h"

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
