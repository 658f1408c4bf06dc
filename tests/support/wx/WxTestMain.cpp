// The main of the window tests: starts the toolkit once for the whole test program, without a
// window of its own. Logging goes to standard error and failed assertions are printed, because a
// modal log or assertion dialog would hang an unattended run. WebKit writes its caches under the
// XDG folders, which point at a temporary folder of the run; it draws without GPU compositing,
// which the virtual display does not have.

#include "tests/support/wx/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

void PrintAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                    const wxString& message)
{
    std::fprintf(stderr, "wx assertion failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quenlark::test::UseTemporaryDesktopFolders();

    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit could not start (is there a display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxInitAllImageHandlers();
    wxSetAssertHandler(PrintAssertion);

    const int result = RUN_ALL_TESTS();

    wxTheApp->OnExit();
    wxEntryCleanup();
    quenlark::test::RemoveTemporaryDesktopFolders();
    return result;
}
