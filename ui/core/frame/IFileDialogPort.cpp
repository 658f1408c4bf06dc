/*
 * Keeps the process-wide file dialog port in an atomic pointer. Until one is set, or after it is
 * reset to null, dialogs go to a built-in port that always cancels and empties the path.
 */
#include "ui/core/frame/IFileDialogPort.h"

#include <atomic>

namespace
{

class CCancellingFileDialog final : public IFileDialogPort
{
public:
    int DoModal(const FileDialogRequest&, CUtf8String& path) override
    {
        path.Empty();
        return kFileDialogCancel;
    }
};

CCancellingFileDialog g_cancellingFileDialog;
std::atomic<IFileDialogPort*> g_fileDialogPort{nullptr};

} // namespace

void SetFileDialogPort(IFileDialogPort* port)
{
    g_fileDialogPort.store(port, std::memory_order_release);
}

IFileDialogPort& GetFileDialogPort()
{
    IFileDialogPort* port = g_fileDialogPort.load(std::memory_order_acquire);
    return port != nullptr ? *port : g_cancellingFileDialog;
}

bool PromptFileName(const CUtf8String& filter, bool open, const CUtf8String& defaultExtension,
                    CUtf8String& path)
{
    FileDialogRequest request;
    request.open = open;
    request.defaultExtension = defaultExtension;
    request.flags = kOfnHideReadOnly;
    request.filter = filter;
    // True only for kFileDialogOk; any other result, cancel included, gives false.
    return GetFileDialogPort().DoModal(request, path) == kFileDialogOk;
}
