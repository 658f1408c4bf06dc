#pragma once

// The open/save file dialog as a port: code without a window asks for a file name through it. The
// window layer attaches its dialog to the frame (CFrameServices); tests attach fakes. Without one
// every dialog answers "cancelled".

#include "foundation/text/CUtf8String.h"

// Results of DoModal.
constexpr int kFileDialogOk = 1;
constexpr int kFileDialogCancel = 2;

// Flags callers pass, with the values of the platform file-dialog flags the system is written
// against. What a dialog makes of them is decided by GetFileDialogOptions (FileDialogOptions.h).
constexpr unsigned kOfnReadOnly = 0x00000001;
constexpr unsigned kOfnOverwritePrompt = 0x00000002;
constexpr unsigned kOfnHideReadOnly = 0x00000004;
constexpr unsigned kOfnNoChangeDir = 0x00000008;
constexpr unsigned kOfnAllowMultiSelect = 0x00000200;
constexpr unsigned kOfnPathMustExist = 0x00000800;
constexpr unsigned kOfnFileMustExist = 0x00001000;
constexpr unsigned kOfnExplorer = 0x00080000;

struct FileDialogRequest
{
    bool open = true;             // else a save dialog
    CUtf8String defaultExtension; // without the dot
    CUtf8String fileName;         // proposed name, may hold a folder
    unsigned flags = 0;
    // Pairs of description and patterns, all separated by '|' and ended by "||":
    // "Text Files (*.txt)|*.txt; *.text|All Files (*.*)|*.*||".
    CUtf8String filter;
};

class IFileDialogPort
{
public:
    virtual ~IFileDialogPort() = default;
    // Shows the dialog and waits for the user. kFileDialogOk with the chosen file's path in `path`,
    // or kFileDialogCancel with `path` emptied.
    virtual int DoModal(const FileDialogRequest& request, CUtf8String& path) = 0;
};

// One pair of a filter: the description in the interface language (a string-table number) and
// the patterns ("*.opml; *.xml"), as "description|patterns" without the ending "||".
CUtf8String FileFilterPair(unsigned descriptionId, const char* patterns);
// A filter of the pair and the pair for every file, ended by "||".
CUtf8String FileFilterWithAllFiles(unsigned descriptionId, const char* patterns);

// The dialog attached to the frame, or one that cancels when none is (`attached` null).
IFileDialogPort& GetFileDialog(IFileDialogPort* attached);

// Asks `dialog` for a file to open or a name to save under, with the read-only box hidden and no
// proposed name; true and the chosen path when the user confirmed.
bool PromptFileName(IFileDialogPort& dialog, const CUtf8String& filter, bool open,
                    const CUtf8String& defaultExtension, CUtf8String& path);
