// How long the Preferences sheet takes to open, against the toolkit's own floor, in one process,
// under a display (xvfb-run -a -s "-screen 0 1280x800x24" bench/bench_PreferencesBench):
//   - the floor: a bare property sheet on a tree book with seven empty pages, made and shown;
//   - the sheet: the seven pages taken from the preferences (the library player checked as the
//     program checks it), the sheet with its page tree and frames, and the page in front made from
//     the program's resources and shown (the other pages are made when first chosen).
// Each is timed from the command to the first paint of the page in front having been handled;
// medians of 25 runs after 3 unmeasured ones. The aim: under 200 ms.

#include "downloads/LibraryPlayerCheck.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "settings/CConfig.h"
#include "ui/core/preferences/CPreferences.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/preferences/CPreferencesWindow.h"
#include "ui/wx/preferences/CPropPageFrameTab.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/treebook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpRuns = 3;
constexpr int kRuns = 25;

// Handles events until `painted` is set; false after ten seconds.
bool PumpUntilPainted(const bool& painted)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!painted && Clock::now() < deadline)
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    return painted;
}

// Milliseconds from the start of `open` to the first paint of the window it returns.
double TimeOpening(const std::function<wxWindow*()>& open, const std::function<void()>& close)
{
    bool painted = false;
    const auto start = Clock::now();
    wxWindow* shown = open();
    shown->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    shown->Refresh();
    const bool ok = PumpUntilPainted(painted);
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close();
    return ok ? milliseconds : -1.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> Measure(const std::function<wxWindow*()>& open, const std::function<void()>& close)
{
    std::vector<double> times;
    for (int run = 0; run < kWarmUpRuns + kRuns; ++run)
    {
        const double time = TimeOpening(open, close);
        if (run >= kWarmUpRuns)
            times.push_back(time);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder =
        std::filesystem::temp_directory_path() / ("quenlark-prefs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder + "/Documents");
    setenv("QUENLARK_DOCUMENTS_DIR", (folder + "/Documents").c_str(), 1);

    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit could not start (is there a display?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr());
    if (!LoadProgramResources())
        return 1;
    CXercesPlatformGuard xml;
    InstallLibraryPlayerCheck();
    {
        // The program's folder, where its engine plug-in lies.
        CConfig config((std::filesystem::path(GetAppFolder().GetString()).parent_path() / "program").c_str());

        wxPropertySheetDialog* bare = nullptr;
        const std::vector<double> floor = Measure(
            [&bare]() -> wxWindow* {
                bare = new wxPropertySheetDialog();
                bare->SetSheetStyle(wxPROPSHEET_TREEBOOK);
                bare->Create(nullptr, wxID_ANY, "Preferences");
                for (const char* caption :
                     {"General", "Download", "Database", "Proxy", "Podcast", "Bittorrent", "Personal"})
                    bare->GetBookCtrl()->AddPage(new wxPanel(bare->GetBookCtrl()), caption);
                bare->CreateButtons(wxOK | wxCANCEL);
                bare->LayoutDialog();
                bare->Show();
                return bare->GetBookCtrl()->GetCurrentPage();
            },
            [&bare]() { bare->Destroy(); });

        std::unique_ptr<CPreferences> preferences;
        std::unique_ptr<CPreferencesWindow> window;
        const std::vector<double> sheet = Measure(
            [&]() -> wxWindow* {
                preferences = std::make_unique<CPreferences>();
                preferences->BuildPages(config, /*withEngine=*/true);
                window =
                    std::make_unique<CPreferencesWindow>(*preferences, CPreferences::kStartGeneral, nullptr);
                window->GetSheet().Show();
                return window->GetSheet().GetNodeFrame(window->GetSheet().GetCurrentNode());
            },
            [&]() {
                window->GetSheet().Hide();
                window.reset();
                preferences.reset();
            });

        if (std::find(floor.begin(), floor.end(), -1.0) != floor.end() ||
            std::find(sheet.begin(), sheet.end(), -1.0) != sheet.end())
        {
            std::fprintf(stderr, "a window was never painted\n");
            return 1;
        }
        const double floorMedian = Median(floor);
        const double sheetMedian = Median(sheet);
        std::printf("bare tree-book sheet, 7 empty pages: median %.1f ms (min %.1f, max %.1f)\n", floorMedian,
                    *std::min_element(floor.begin(), floor.end()),
                    *std::max_element(floor.begin(), floor.end()));
        std::printf("Preferences sheet, 7 pages:          median %.1f ms (min %.1f, max %.1f)\n", sheetMedian,
                    *std::min_element(sheet.begin(), sheet.end()),
                    *std::max_element(sheet.begin(), sheet.end()));
        std::printf("ratio to the floor: %.2f; aim: under 200 ms: %s\n", sheetMedian / floorMedian,
                    sheetMedian < 200.0 ? "met" : "MISSED");
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::filesystem::remove_all(folder);
    return 0;
}
