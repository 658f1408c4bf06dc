#include "web/ICredentialPromptPort.h"

#include <atomic>

namespace
{

// Without a window nobody could answer a dialog: every prompt counts as cancelled.
class CCancellingPrompt final : public ICredentialPromptPort
{
public:
    bool PromptUserPass(const CUtf8String&, CUtf8String&, CUtf8String&) override { return false; }
};

CCancellingPrompt g_cancellingPrompt;
// Read from worker threads: an atomic keeps the read well defined whenever a port is installed.
std::atomic<ICredentialPromptPort*> g_promptPort{nullptr};

} // namespace

void SetCredentialPromptPort(ICredentialPromptPort* port)
{
    g_promptPort.store(port, std::memory_order_release);
}

ICredentialPromptPort& GetCredentialPromptPort()
{
    ICredentialPromptPort* port = g_promptPort.load(std::memory_order_acquire);
    return port != nullptr ? *port : g_cancellingPrompt;
}
