#pragma once

// The file-dialog port on the native dialog (CFileDialogEx); the main window attaches one to its
// frame.

#include "ui/core/common/IFileDialogPort.h"

class CWxFileDialogPort final : public IFileDialogPort
{
public:
    int DoModal(const FileDialogRequest& request, CUtf8String& path) override;
};
