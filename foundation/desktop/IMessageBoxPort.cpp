#include "foundation/desktop/IMessageBoxPort.h"

#include <atomic>
#include <cstdio>

namespace
{

class CStderrMessageBox final : public IMessageBoxPort
{
public:
    int Show(const char* text, const char* caption, unsigned style) override
    {
        std::fprintf(stderr, "%s%s%s\n", caption != nullptr && *caption != 0 ? caption : "",
                     caption != nullptr && *caption != 0 ? ": " : "", text != nullptr ? text : "");
        return kMessageBoxResultOk;
    }
};

CStderrMessageBox g_stderrMessageBox;
// Read from worker threads too: a port is installed once at start-up, but an atomic keeps the read
// well defined whenever that happens.
std::atomic<IMessageBoxPort*> g_messageBoxPort{nullptr};

} // namespace

void SetMessageBoxPort(IMessageBoxPort* port)
{
    g_messageBoxPort.store(port, std::memory_order_release);
}

IMessageBoxPort& GetMessageBoxPort()
{
    IMessageBoxPort* port = g_messageBoxPort.load(std::memory_order_acquire);
    return port != nullptr ? *port : g_stderrMessageBox;
}
