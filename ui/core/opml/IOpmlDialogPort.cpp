#include "ui/core/opml/IOpmlDialogPort.h"

#include "ui/core/frame/CFrameServices.h"

namespace
{

class CCancelledDialogs final : public IOpmlDialogPort
{
public:
    bool ImportFile(const std::vector<CUtf8String>&, const CUtf8String&, std::vector<CUtf8String>&,
                    int&) override
    {
        return false;
    }
    int ChooseList(const std::vector<CUtf8String>&, const CUtf8String&) override { return -1; }
};

} // namespace

IOpmlDialogPort& GetOpmlDialogs(const CFrameServices& services)
{
    static CCancelledDialogs cancelled;
    return services.opmlDialogs != nullptr ? *services.opmlDialogs : cancelled;
}
