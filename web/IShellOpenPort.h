#pragma once

// The shell's "open" verb as a port: opens a file with the desktop's default application. The
// default implementation starts xdg-open from an argument vector (never a shell); the window layer
// may install its own, tests install recording fakes.

#include "foundation/text/CUtf8String.h"

#include <string>
#include <vector>

class IShellOpenPort
{
public:
    virtual ~IShellOpenPort() = default;
    // Starts opening `target` and does not wait; false when nothing could be started.
    virtual bool Open(const CUtf8String& target) = 0;
};

// Installs the process-wide port (not owned; it must outlive its use). Null restores the default.
void SetShellOpenPort(IShellOpenPort* port);
// The installed port, or the default one on xdg-open.
IShellOpenPort& GetShellOpenPort();

// The argument vector the default port launches for `target`. A target starting with '-' is passed
// as "./-..." so that the opener never reads it as an option.
std::vector<std::string> ShellOpenArguments(const CUtf8String& target);
