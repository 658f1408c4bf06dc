/*
 * Drives the taskbar pop-up on a live display. A generated skin with magenta corners is loaded
 * once plain and once with magenta as its transparent colour, and screen captures show whether the
 * corners were cut away. The program's own SVG skin is checked for its size and text area. A
 * second test slides the pop-up in at the work area's bottom right, hovers and clicks it with the
 * simulated mouse, and expects one restore message posted to the recording frame. Each window is
 * made with new and ended with Destroy.
 */
#include "ui/wx/shell/CTaskbarNotifierWindow.h"

#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "tests/support/FramePortFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/wx/testhook/ScreenCapture.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/uiaction.h>

#include <vector>

using namespace quenlark::test;

namespace
{

// A 60 x 40 skin: blue, with magenta squares of 8 pixels in its corners.
std::string WriteCorneredSkin(const TempDir& dir)
{
    wxImage image(60, 40);
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            // Four 8 x 8 squares: x in 0..7 or 52..59 with y in 0..7 or 32..39, so (55, 35) is
            // magenta and (55, 20) is blue.
            const bool corner = (x < 8 || x >= 52) && (y < 8 || y >= 32);
            image.SetRGB(x, y, corner ? 255 : 30, corner ? 0 : 60, corner ? 255 : 200);
        }
    }
    const std::string path = dir.File("skin.png");
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

bool IsMagenta(unsigned char r, unsigned char g, unsigned char b)
{
    return NearColour(r, g, b, 255, 0, 255);
}

bool IsBlue(unsigned char r, unsigned char g, unsigned char b)
{
    return NearColour(r, g, b, 30, 60, 200);
}

} // namespace

TEST(CTaskbarNotifierWindowTest, ASkinWithATransparentColourShapesThePopUpWithoutIt)
{
    TempDir dir;
    const std::string skin = WriteCorneredSkin(dir);
    for (const bool shaped : {false, true})
    {
        SCOPED_TRACE(shaped ? "shaped" : "rectangular");
        auto* window = new CTaskbarNotifierWindow(nullptr, nullptr);
        ASSERT_TRUE(shaped ? window->SetSkin(skin, 255, 0, 255) : window->SetSkin(skin));
        EXPECT_EQ(window->GetNotifier().GetWidth(), 60);
        EXPECT_EQ(window->GetNotifier().GetHeight(), 40);
        // The pop-up is placed where the capture below looks, at 100, 100.
        window->MoveWindow(100, 100, 60, 40);
        window->ShowWindow();
        EXPECT_TRUE(PumpUntil([&] {
            const wxImage screen = CaptureScreen(wxRect(100, 100, 60, 40));
            // The 20 x 20 centre must be all blue (400 pixels) in both rounds, while the top-left
            // square is all 64 magenta only when not shaped; the != flips the expectation between
            // rounds.
            return screen.IsOk() && CountPixels(screen, wxRect(20, 10, 20, 20), IsBlue) == 400 &&
                   (CountPixels(screen, wxRect(0, 0, 8, 8), IsMagenta) == 64) != shaped;
        })) << "the corners are "
            << (shaped ? "the desktop's" : "the skin's");
        window->Destroy();
        // A predicate that never holds lets events run for 50 ms, so the destroyed pop-up leaves
        // the screen before the next round captures it.
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    auto* window = new CTaskbarNotifierWindow(nullptr, nullptr);
    EXPECT_FALSE(window->SetSkin(dir.File("missing.png")));
    // The program's own skin, drawn as an SVG picture, with the text between its header and footer.
    ASSERT_TRUE(window->ConfigureForFrame(ProgramFolder() + "/resources"));
    EXPECT_EQ(window->GetSkin().GetWidth(), 240);
    EXPECT_EQ(window->GetSkin().GetHeight(), 150);
    const CNotifierRect text = window->GetNotifier().GetTextRect();
    EXPECT_EQ(std::vector<int>({text.left, text.top, text.right, text.bottom}),
              std::vector<int>({10, 40, 230, 125}));
    window->Destroy();
}

TEST(CTaskbarNotifierWindowTest, SlidesOnItsTimersAndAClickOrHoverReachesTheAnimator)
{
    TempDir dir;
    RecordingFramePosts frame;
    auto* window = new CTaskbarNotifierWindow(nullptr, &frame);
    ASSERT_TRUE(window->SetSkin(WriteCorneredSkin(dir)));
    CTaskbarNotifier& notifier = window->GetNotifier();
    const wxRect work = wxDisplay(0u).GetClientArea();

    notifier.Show("New\nTitles\n", 100, 60000, 100);
    EXPECT_TRUE(window->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return notifier.GetState() == CTaskbarNotifier::kShown; }));
    // wxRect's GetRight and GetBottom are inclusive, hence the +1: the pop-up's right and bottom
    // edges meet the work area's.
    EXPECT_EQ(window->GetScreenRect(), wxRect(work.GetRight() + 1 - 60, work.GetBottom() + 1 - 40, 60, 40));

    wxUIActionSimulator user;
    user.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(30, 20));
    EXPECT_TRUE(PumpUntil([&] { return notifier.IsHovered(); }));
    user.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return !frame.posted.empty(); }));
    // Pumping 100 ms more lets any further post arrive, so the comparison proves exactly one
    // restore message.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(frame.posted, std::vector<unsigned>{FrameMessages::WM_APP_RESTORE_WINDOW});
    // A point far from the pop-up at the bottom right ends the hover.
    user.MouseMove(wxPoint(5, 5));
    EXPECT_TRUE(PumpUntil([&] { return !notifier.IsHovered(); }));

    // The stay ends early by its timer's number; the slide out runs on its own.
    notifier.OnTimer(CTaskbarNotifier::kStayTimer);
    ASSERT_TRUE(PumpUntil([&] { return notifier.GetState() == CTaskbarNotifier::kHidden; }));
    EXPECT_FALSE(window->IsShown());
    window->Destroy();
}
