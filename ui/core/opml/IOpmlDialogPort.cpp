#include "ui/core/opml/IOpmlDialogPort.h"

namespace
{

class CCancelledDialogs final : public IOpmlDialogPort
{
public:
    bool ImportFile(const std::vector<CUtf8String>&, const CUtf8String&, std::vector<CUtf8String>&,
                    std::vector<CUtf8String>&, int&) override
    {
        return false;
    }
    bool ChooseFoundFeeds(const std::vector<CUtf8String>&, const std::vector<CUtf8String>&,
                          const std::vector<CUtf8String>&, const std::vector<CUtf8String>&,
                          std::vector<CUtf8String>&, int&) override
    {
        return false;
    }
    int ChooseList(const std::vector<CUtf8String>&, const CUtf8String&) override { return -1; }
};

} // namespace

IOpmlDialogPort& GetOpmlDialogs(IOpmlDialogPort* attached)
{
    static CCancelledDialogs cancelled;
    return attached != nullptr ? *attached : cancelled;
}
