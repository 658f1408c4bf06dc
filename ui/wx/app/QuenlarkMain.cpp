#include "foundation/text/Utf8Locale.h"
#include "ui/wx/app/CQuenlarkApp.h"

#include <wx/init.h>

int main(int argc, char** argv)
{
    // Before any thread exists: file names are UTF-8 whatever the environment's locale.
    UseUtf8CharacterType();
    // The arguments are read before the toolkit converts them, so a file name reaches the program
    // byte for byte whatever the locale.
    if (!CQuenlarkApp::ClaimInstance(argc, argv))
        return 0;
    return wxEntry(argc, argv);
}
