#pragma once

// The program's open/save file dialog: the toolkit's native one, with the flags in force, the
// filter and the proposed name as ui/core decides them (FileDialogOptions.h).

#include "foundation/text/CUtf8String.h"
#include "ui/core/common/IFileDialogPort.h"

#include <wx/filedlg.h>

class CFileDialogEx : public wxFileDialog
{
public:
    // Without a parent the application's top window owns the dialog. `flags` are the caller's
    // kOfn* flags; the dialog applies its own (GetFileDialogOptions).
    CFileDialogEx(bool open, const CUtf8String& defaultExtension, const CUtf8String& fileName, unsigned flags,
                  const CUtf8String& filter, wxWindow* parent = nullptr);
    explicit CFileDialogEx(const FileDialogRequest& request, wxWindow* parent = nullptr);

    // kFileDialogOk when the user chose a file, else kFileDialogCancel.
    int DoModal();
    // The chosen file's path.
    CUtf8String GetPathName() const;
};
