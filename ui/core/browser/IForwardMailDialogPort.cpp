#include "ui/core/browser/IForwardMailDialogPort.h"

#include "ui/core/frame/CFrameServices.h"

namespace
{

class CCancelledDialog final : public IForwardMailDialogPort
{
public:
    bool Run(CUtf8String&, bool&) override { return false; }
};

} // namespace

IForwardMailDialogPort& GetForwardMailDialog(const CFrameServices& services)
{
    static CCancelledDialog cancelled;
    return services.forwardMailDialog != nullptr ? *services.forwardMailDialog : cancelled;
}
