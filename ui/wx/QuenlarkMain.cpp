#include "ui/wx/CQuenlarkApp.h"

#include <wx/init.h>

int main(int argc, char** argv)
{
    // The arguments are read before the toolkit converts them, so a file name reaches the program
    // byte for byte whatever the locale.
    if (!CQuenlarkApp::ClaimInstance(argc, argv))
        return 0;
    return wxEntry(argc, argv);
}
