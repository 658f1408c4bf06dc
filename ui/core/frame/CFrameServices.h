#pragma once

// The window layer's dialogs and windows the frame's handlers ask through, attached beside the
// panes (CFramePanes) by whoever builds the frame: the main window its own, a test its fakes. They
// belong to this frame alone, so a second frame in one process has its own. Each may be null: a
// missing dialog answers "cancelled" (the Get* helper beside each port hands out one that does), a
// missing window does nothing.
//
// The ports that code below the window layer uses without any frame (message box, clipboard, shell
// open, credential prompt) are not here: they are installed process-wide (CPortInstallation).

class IDirectoryDialogPort;
class IDownloadWindowsPort;
class IFileDialogPort;
class IForwardMailDialogPort;
class IOpmlDialogPort;
class IPreferencesSheetPort;
class ISearchDialogPort;
class ISubscriptionDialogsPort;
class ISubscriptionPort;

struct CFrameServices
{
    IFileDialogPort* fileDialog = nullptr;
    // Subscribing from an address or a page (the subscriptions' side of the frame).
    ISubscriptionPort* subscriptions = nullptr;
    ISubscriptionDialogsPort* subscriptionDialogs = nullptr;
    IOpmlDialogPort* opmlDialogs = nullptr;
    ISearchDialogPort* searchDialog = nullptr;
    IDirectoryDialogPort* directoryDialog = nullptr;
    IForwardMailDialogPort* forwardMailDialog = nullptr;
    IPreferencesSheetPort* preferencesSheet = nullptr;
    IDownloadWindowsPort* downloadWindows = nullptr;
};
