/*
 * Checks that the page frame gives a caption band at the top of the client rectangle only after
 * ShowCaption, and that the page area shrinks to fit below it. The three setters called after
 * SetWindow each invalidate the attached window once. It also checks that the visual styles
 * library does not load, so the unthemed path is used.
 */
#include "ui/core/preferences/CPropPageFrame.h"
#include "ui/core/preferences/CThemeLib.h"

#include <gtest/gtest.h>

namespace
{

class CountingWindow final : public CPropPageFrame::IInvalidate
{
public:
    // Counts repaint requests, so the test can expect one per setter call.
    void Invalidate() override { ++count; }
    int count = 0;
};

} // namespace

TEST(CPropPageFrameTest, TheCaptionBandTopsThePageOnlyWhileItIsShownAndEverySetterRepaints)
{
    CPropPageFrame frame;
    const CFrameRect client{0, 0, 400, 300};
    frame.SetCaptionHeight(24);
    EXPECT_EQ(frame.CalcCaptionArea(client).height, 0) << "no caption band until it is shown";
    EXPECT_EQ(frame.CalcPageArea(client), client);

    CountingWindow window;
    frame.SetWindow(&window);
    frame.ShowCaption(true);
    frame.SetCaption("Proxy", 6);
    frame.SetMessageText("");
    EXPECT_EQ(window.count, 3);
    EXPECT_EQ(frame.CalcCaptionArea(client), (CFrameRect{0, 0, 400, 24}));
    EXPECT_EQ(frame.CalcPageArea(client), (CFrameRect{0, 24, 400, 276}));
    // A 24-pixel band over a 10-pixel frame leaves a page height of 0, not a negative one.
    EXPECT_EQ(frame.CalcPageArea(CFrameRect{0, 0, 400, 10}).height, 0) << "a band taller than the frame";
    EXPECT_FALSE(frame.HasMessage()) << "an empty message draws nothing";
    frame.SetMessageText("Please select a child item of 'Network'.");
    EXPECT_TRUE(frame.HasMessage());
}

TEST(CPropPageFrameTest, ThereIsNoVisualStylesLibrarySoThePlainPathIsTaken)
{
    EXPECT_FALSE(CThemeLib::Get().Load());
    EXPECT_FALSE(CThemeLib::Get().IsThemeActive());
}
