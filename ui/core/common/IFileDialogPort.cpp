/*
 * Provides the fallback file dialog, which empties the path and cancels, and helpers that build
 * filter strings and run a prompt through whichever dialog is given.
 */
#include "ui/core/common/IFileDialogPort.h"

#include "settings/StringTable.h"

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

} // namespace

IFileDialogPort& GetFileDialog(IFileDialogPort* attached)
{
    static CCancellingFileDialog cancelling;
    return attached != nullptr ? *attached : cancelling;
}

bool PromptFileName(IFileDialogPort& dialog, const CUtf8String& filter, bool open,
                    const CUtf8String& defaultExtension, CUtf8String& path)
{
    FileDialogRequest request;
    request.open = open;
    request.defaultExtension = defaultExtension;
    request.flags = kOfnHideReadOnly;
    request.filter = filter;
    // Any result other than kFileDialogOk, cancel included, counts as not confirmed.
    return dialog.DoModal(request, path) == kFileDialogOk;
}

CUtf8String FileFilterPair(unsigned descriptionId, const char* patterns)
{
    CUtf8String pair = LoadResourceString(descriptionId);
    pair << "|" << patterns;
    return pair;
}

CUtf8String FileFilterWithAllFiles(unsigned descriptionId, const char* patterns)
{
    CUtf8String filter = FileFilterPair(descriptionId, patterns);
    // The result reads "description|patterns|all-files description|*.*||", the form
    // ConvertFileDialogFilter splits and stops at.
    filter << "|" << FileFilterPair(kIdsFilterAllFiles, "*.*") << "||";
    return filter;
}
