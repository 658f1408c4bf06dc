#include "ui/wx/app/CQuenlarkApp.h"
#include "ui/wx/testhook/CScriptRunner.h"

// The program as the window tests and the start-up benchmark run it: the script hook starts when
// QUENLARK_TEST_SCRIPT names a command file.
int main(int argc, char** argv)
{
    return CQuenlarkApp::Main(argc, argv, &CScriptRunner::StartFromEnvironment);
}
