#pragma once

// The desktop's choice of default applications per MIME type: the "[Default Applications]" group
// of a mimeapps.list file. Edits change only the lines they concern; every other group, key,
// comment and blank line of the file stays as it was.

#include "foundation/text/CUtf8String.h"

#include <string>
#include <vector>

class CMimeAppsList
{
public:
    // Reads the file; a missing file is an empty list. False when it exists but cannot be read.
    bool Load(const char* path);
    void SetText(const std::string& text);
    // The file's text after the edits, ending in a line feed (empty when there are no lines).
    std::string GetText() const;

    // The first desktop-file id named for `mimeType` (the entry in force when the desktop has
    // that application); "" when none is.
    CUtf8String GetDefault(const char* mimeType) const;
    // Makes `desktopId` the first choice for `mimeType`, keeping the other choices after it.
    void SetDefault(const char* mimeType, const char* desktopId);
    // Removes the type's entries, so that the desktop's own default applies again.
    void RemoveDefault(const char* mimeType);

private:
    // Index of the line in force for the type (the last one, as readers let a later key win), or
    // -1.
    int FindEntry(const char* mimeType) const;

    std::vector<std::string> m_lines;
};
