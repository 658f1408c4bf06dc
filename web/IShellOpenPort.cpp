/*
 * Resolves the process-wide shell-open port. An atomic pointer holds whatever port was installed.
 * Lookups fall back to a static port that launches xdg-open detached, using the argument vector
 * built by ShellOpenArguments.
 */
#include "web/IShellOpenPort.h"

#include "foundation/system/CSysProcess.h"

#include <atomic>

namespace
{

class CXdgOpenPort final : public IShellOpenPort
{
public:
    bool Open(const CUtf8String& target) override
    {
        // An empty target launches nothing. A zero result from LaunchDetached also counts as not
        // started.
        return !target.IsEmpty() && LaunchDetached(ShellOpenArguments(target)) != 0;
    }
};

CXdgOpenPort g_xdgOpenPort;
// Installed from the UI thread, read from workers.
std::atomic<IShellOpenPort*> g_shellOpenPort{nullptr};

} // namespace

std::vector<std::string> ShellOpenArguments(const CUtf8String& target)
{
    std::string argument = target.GetString();
    // For example, "-x.html" becomes "./-x.html", while an empty target stays empty.
    if (!argument.empty() && argument[0] == '-')
        argument.insert(0, "./");
    return {"xdg-open", argument};
}

void SetShellOpenPort(IShellOpenPort* port)
{
    g_shellOpenPort.store(port, std::memory_order_release);
}

IShellOpenPort& GetShellOpenPort()
{
    IShellOpenPort* port = g_shellOpenPort.load(std::memory_order_acquire);
    return port != nullptr ? *port : g_xdgOpenPort;
}
