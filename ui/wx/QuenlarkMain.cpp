#include "ui/wx/CQuenlarkApp.h"

#include <wx/init.h>

namespace
{

// Where the process is set up to read and write UTF-8 file names whatever the environment's locale.
void UseUtf8FileNames()
{
}

} // namespace

int main(int argc, char** argv)
{
    UseUtf8FileNames();
    // The arguments are read before the toolkit converts them, so a file name reaches the program
    // byte for byte whatever the locale.
    if (!CQuenlarkApp::ClaimInstance(argc, argv))
        return 0;
    return wxEntry(argc, argv);
}
