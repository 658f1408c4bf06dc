/*
 * Builds the toolkit's native file dialog from ui/core's decisions: GetFileDialogOptions gives the
 * style flags, ConvertFileDialogFilter the wildcard, and ProposedFileName the starting folder and
 * name. DoModal reduces the toolkit's result to the program's two codes, and GetPathName gives the
 * chosen path as UTF-8.
 */
#include "ui/wx/common/CFileDialogEx.h"

#include "foundation/files/CDiskFile.h"
#include "settings/StringTable.h"
#include "ui/core/common/FileDialogOptions.h"
#include "ui/wx/common/WxText.h"

#include <wx/app.h>

namespace
{

wxWindow* Owner(wxWindow* parent)
{
    // Without a parent the application's top window owns the dialog; with no application object
    // the owner stays null.
    if (parent == nullptr && wxTheApp != nullptr)
        return wxTheApp->GetTopWindow();
    return parent;
}

long StyleFor(bool open, unsigned flags)
{
    const FileDialogOptions options = GetFileDialogOptions(open, flags);
    long style = open ? wxFD_OPEN : wxFD_SAVE;
    // Only the two options ui/core decides are turned into style flags; open or save comes from
    // `open`.
    if (options.fileMustExist)
        style |= wxFD_FILE_MUST_EXIST;
    if (options.confirmOverwrite)
        style |= wxFD_OVERWRITE_PROMPT;
    return style;
}

wxString Wildcard(const CUtf8String& filter)
{
    const CUtf8String converted = ConvertFileDialogFilter(filter);
    // An empty converted filter falls back to the toolkit's default wildcard.
    return converted.IsEmpty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWx(converted);
}

// The proposed name split into its folder (empty when it names none) and its file name.
struct ProposedPath
{
    wxString folder;
    wxString name;
};

ProposedPath Propose(bool open, const CUtf8String& fileName, const CUtf8String& defaultExtension)
{
    // CDiskFile splits the proposed name into its folder and file name, which wxFileDialog takes
    // separately; with no folder in the name the folder is empty.
    const CDiskFile proposed(ProposedFileName(open, fileName, defaultExtension).GetString());
    CUtf8String folder;
    proposed.GetDirectory(folder);
    return {ToWx(folder), ToWx(proposed.GetFileName())};
}

} // namespace

CFileDialogEx::CFileDialogEx(bool open, const CUtf8String& defaultExtension, const CUtf8String& fileName,
                             unsigned flags, const CUtf8String& filter, wxWindow* parent)
    : wxFileDialog(Owner(parent), LoadWxString(open ? kIdsFileOpenTitle : kIdsFileSaveTitle),
                   Propose(open, fileName, defaultExtension).folder,
                   Propose(open, fileName, defaultExtension).name, Wildcard(filter), StyleFor(open, flags))
{
}

CFileDialogEx::CFileDialogEx(const FileDialogRequest& request, wxWindow* parent)
    : CFileDialogEx(request.open, request.defaultExtension, request.fileName, request.flags, request.filter,
                    parent)
{
}

int CFileDialogEx::DoModal()
{
    // Any result but OK, closing the dialog included, counts as cancel.
    return ShowModal() == wxID_OK ? kFileDialogOk : kFileDialogCancel;
}

CUtf8String CFileDialogEx::GetPathName() const
{
    return ToUtf8(GetPath());
}
