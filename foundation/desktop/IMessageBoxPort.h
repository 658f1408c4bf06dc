#pragma once

// Message boxes without a toolkit: code below the window layer shows its errors through this port.
// The window layer installs its implementation at start-up; tests install recording fakes. Until
// one is installed, messages go to the standard error stream.

// Styles and results keep the values of the message-box flags the rest of the system is written
// against.
constexpr unsigned kMessageBoxOk = 0x00000000;
constexpr unsigned kMessageBoxIconError = 0x00000010;
constexpr int kMessageBoxResultOk = 1;

class IMessageBoxPort
{
public:
    virtual ~IMessageBoxPort() = default;
    // Shows a UTF-8 text; an empty caption means the program's own name. Returns the button chosen.
    virtual int Show(const char* text, const char* caption, unsigned style) = 0;
};

// Installs the process-wide port (not owned; it must outlive its use). Null restores the default.
void SetMessageBoxPort(IMessageBoxPort* port);
// The installed port, or the default one that writes to standard error.
IMessageBoxPort& GetMessageBoxPort();
