/*
 * Registers the frame's five handler groups on the given frame, one call each, in the order
 * listed.
 */
#include "ui/core/FrameHandlers.h"

void RegisterFrameHandlers(CMainFrameCore& frame)
{
    RegisterLifeCycleHandlers(frame);
    RegisterStatusHandlers(frame);
    RegisterRefreshHandlers(frame);
    RegisterEditHandlers(frame);
    RegisterPreferencesHandlers(frame);
}
