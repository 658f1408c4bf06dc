#pragma once

// The "News Feeds Directory Service" dialog as a port (its decisions: CFeedBrowserCore). The window
// layer installs it; until then opening it does nothing.

class CFrameMessageRouter;

class IDirectoryDialogPort
{
public:
    virtual ~IDirectoryDialogPort() = default;
    // Runs the dialog modally; what it subscribes, shows or saves goes to `frame` as messages.
    virtual void Run(CFrameMessageRouter& frame) = 0;
};

// Installs the process-wide port (not owned; it must outlive its use). Null: none.
void SetDirectoryDialogPort(IDirectoryDialogPort* port);
// The installed port, or null.
IDirectoryDialogPort* GetDirectoryDialogPort();
