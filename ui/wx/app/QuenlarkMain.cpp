#include "ui/wx/app/CQuenlarkApp.h"

// The shipped program: nothing added around the main window.
int main(int argc, char** argv)
{
    return CQuenlarkApp::Main(argc, argv, /*extension=*/nullptr);
}
