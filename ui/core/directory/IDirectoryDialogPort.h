#pragma once

// The "News Feeds Directory Service" dialog as a port (its decisions: CFeedBrowserCore). The window
// layer attaches it to the frame (CFrameServices); without it opening it does nothing.

class CFrameMessageRouter;

class IDirectoryDialogPort
{
public:
    virtual ~IDirectoryDialogPort() = default;
    // Runs the dialog modally; what it subscribes, shows or saves goes to `frame` as messages.
    virtual void Run(CFrameMessageRouter& frame) = 0;
};
