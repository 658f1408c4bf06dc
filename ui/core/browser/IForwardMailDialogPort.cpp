/*
 * Supplies the fallback forward dialog: one shared instance whose every run reports cancellation
 * and leaves its arguments untouched.
 */
#include "ui/core/browser/IForwardMailDialogPort.h"

namespace
{

class CCancelledDialog final : public IForwardMailDialogPort
{
public:
    bool Run(CUtf8String&, bool&) override { return false; }
};

} // namespace

IForwardMailDialogPort& GetForwardMailDialog(IForwardMailDialogPort* attached)
{
    static CCancelledDialog cancelled;
    return attached != nullptr ? *attached : cancelled;
}
