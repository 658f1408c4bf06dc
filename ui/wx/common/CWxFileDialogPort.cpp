/*
 * Runs the native file dialog for a request and returns its result, with the chosen path, or an
 * empty path unless the user confirmed.
 */
#include "ui/wx/common/CWxFileDialogPort.h"

#include "ui/wx/common/CFileDialogEx.h"

int CWxFileDialogPort::DoModal(const FileDialogRequest& request, CUtf8String& path)
{
    CFileDialogEx dialog(request);
    const int result = dialog.DoModal();
    if (result == kFileDialogOk)
        path = dialog.GetPathName();
    else
        path.Empty();
    return result;
}
