#include "settings/PrivateXmlFile.h"

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlDocument.h"

#include <cstring>
#include <sys/stat.h>

bool SavePrivateXmlFile(CXmlDocument& document, const char* path, CUtf8String* error)
{
    auto fail = [&](const char* what, int code) {
        if (error != nullptr)
        {
            error->Format("Cannot write \"%s\": %s%s%s", path != nullptr ? path : "", what,
                          code != 0 ? ": " : "", code != 0 ? std::strerror(code) : "");
        }
        return false;
    };
    if (path == nullptr || *path == '\0')
    {
        return fail("no file name", 0);
    }
    // A bare name would land in whatever the current folder happens to be.
    CUtf8String folder;
    if (!CDiskFile(path).GetDirectory(folder))
    {
        return fail("not a file inside a folder", 0);
    }
    if (document.GetDocument() == nullptr)
    {
        return fail("no document", 0);
    }
    // The save writes a temporary file that is owner-only from the start and renames it into place.
    if (!document.SaveFile(path, S_IRUSR | S_IWUSR))
    {
        // The document's own text names the file and gives the system's reason.
        if (error != nullptr)
            *error = document.GetErrorText();
        return false;
    }
    return true;
}
