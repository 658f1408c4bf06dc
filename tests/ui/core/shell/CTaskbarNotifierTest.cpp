/*
 * Drives the taskbar pop-up through a fake window that records moves, size, visibility, redraws
 * and armed timers, with OnTimer called by hand in place of a real clock. Show places the pop-up
 * just outside the work area on the taskbar's edge and arms the appear timer. Each appear tick
 * slides it one step until it sits inside that edge; then the stay timer runs, and then the
 * disappear timer slides it back out and hides it. The tests cover each edge, Show called again in
 * each state, skins thinner than one step, and clicks and hover.
 */
#include "ui/core/shell/CTaskbarNotifier.h"

#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "tests/support/FramePortFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace quenlark::test;

namespace
{

using Point = FakeNotifierWindow::Point;

// Fires the timer as long as it stays armed (at most `limit` times); how often it fired.
int RunTimer(CTaskbarNotifier& notifier, FakeNotifierWindow& window, unsigned id, int limit = 1000)
{
    // The loop ends once the notifier kills the timer and it leaves the fake's map; the limit
    // stops a timer that is never killed from looping forever.
    int fired = 0;
    while (window.timers.count(id) != 0 && fired < limit)
    {
        notifier.OnTimer(id);
        ++fired;
    }
    return fired;
}

// Every move lies between the two points, and each is no further from `to` than the one before.
bool MovesSteadily(const std::vector<Point>& moves, Point from, Point to)
{
    // Manhattan distance to the end point; a slide moves along one axis, so this is the number of
    // pixels left to go.
    const auto distance = [&to](Point p) { return std::abs(p.x - to.x) + std::abs(p.y - to.y); };
    const auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    for (std::size_t n = 0; n < moves.size(); ++n)
    {
        if (!between(moves[n].x, from.x, to.x) || !between(moves[n].y, from.y, to.y))
            return false;
        // Each move must get strictly closer, so a repeated position or a step backwards fails.
        if (n > 0 && distance(moves[n]) >= distance(moves[n - 1]))
            return false;
        // No move may cover more than kStep pixels, though a shorter final step is allowed.
        if (n > 0 && distance(moves[n - 1]) - distance(moves[n]) > CTaskbarNotifier::kStep)
            return false;
    }
    return true;
}

// Odd sizes, so a division by kStep may leave a remainder and the last step may be shorter than
// kStep.
constexpr int kWidth = 181;
constexpr int kHeight = 121;

} // namespace

TEST(CTaskbarNotifierTest, SlidesInFromEachTaskbarEdgeStaysAndSlidesBackOut)
{
    struct Case
    {
        const char* name;
        CNotifierRect work;
        CTaskbarNotifier::Edge edge;
        // hidden is where the first move puts the window and where the slide-out ends; shown is
        // where the slide-in ends.
        Point hidden;
        Point shown;
    };
    // A 1280 x 800 screen with a 30-pixel taskbar on one edge: where the pop-up starts (hidden) and
    // ends (shown).
    const int right = 1280 - kWidth;
    // The top that puts the pop-up's bottom on the screen's bottom, used for the left and right
    // edges; for the top and bottom edges the pop-up sits at the right.
    const int low = 800 - kHeight;
    // A work area that fills the whole screen counts as a bottom taskbar of no height: the pop-up
    // starts at top 800 and ends at 800 - 121 = 679.
    const Case cases[] = {
        {"bottom", {0, 0, 1280, 770}, CTaskbarNotifier::kEdgeBottom, {right, 770}, {right, 770 - kHeight}},
        {"top", {0, 30, 1280, 800}, CTaskbarNotifier::kEdgeTop, {right, 30 - kHeight}, {right, 30}},
        {"left", {30, 0, 1280, 800}, CTaskbarNotifier::kEdgeLeft, {30 - kWidth, low}, {30, low}},
        {"right", {0, 0, 1250, 800}, CTaskbarNotifier::kEdgeRight, {1250, low}, {1250 - kWidth, low}},
        {"none", {0, 0, 1280, 800}, CTaskbarNotifier::kEdgeBottom, {right, 800}, {right, low}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeNotifierWindow window;
        window.work = c.work;
        // No frame port; these cases never click, so nothing is posted.
        CTaskbarNotifier notifier(window, nullptr);
        notifier.SetSkinSize(kWidth, kHeight);
        // 500 ms to slide in and 3000 ms to stay, as the armed timers below show.
        notifier.Show("Three new titles", 500, 3000, 500);

        EXPECT_EQ(notifier.GetEdge(), c.edge);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kAppearing);
        EXPECT_TRUE(window.visible);
        ASSERT_FALSE(window.moves.empty());
        EXPECT_EQ(window.moves.front(), c.hidden) << "shown first just outside the work area";
        EXPECT_TRUE(window.size == (Point{kWidth, kHeight}));
        const bool sideways = c.edge == CTaskbarNotifier::kEdgeLeft || c.edge == CTaskbarNotifier::kEdgeRight;
        // The steps span the skin's depth along the slide. The 500 ms is spread over them with
        // integer division; if 121 / kStep came to 12, each tick would last 500 / 12 = 41 ms.
        const int steps = (sideways ? kWidth : kHeight) / CTaskbarNotifier::kStep;
        EXPECT_EQ(window.timers[CTaskbarNotifier::kAppearTimer], 500 / steps);
        // The slide-out period is already set at Show, from the same step count.
        EXPECT_EQ(notifier.GetHideStepPeriod(), 500 / steps);

        // Cleared so that the checks below see only the moves made by the appear ticks.
        window.moves.clear();
        RunTimer(notifier, window, CTaskbarNotifier::kAppearTimer);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kShown);
        ASSERT_FALSE(window.moves.empty());
        EXPECT_EQ(window.moves.back(), c.shown) << "ends exactly inside the work area's edge";
        EXPECT_TRUE(MovesSteadily(window.moves, c.hidden, c.shown));
        // Once in place, the appear timer is killed and the stay timer is armed with the full
        // stay.
        EXPECT_EQ(window.timers.count(CTaskbarNotifier::kAppearTimer), 0u);
        EXPECT_EQ(window.timers[CTaskbarNotifier::kStayTimer], 3000);

        // The stay timer fires once: it is killed and the slide-out begins.
        notifier.OnTimer(CTaskbarNotifier::kStayTimer);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kDisappearing);
        EXPECT_EQ(window.timers.count(CTaskbarNotifier::kStayTimer), 0u);
        EXPECT_EQ(window.timers[CTaskbarNotifier::kDisappearTimer], 500 / steps);

        window.moves.clear();
        RunTimer(notifier, window, CTaskbarNotifier::kDisappearTimer);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kHidden);
        ASSERT_FALSE(window.moves.empty());
        EXPECT_EQ(window.moves.back(), c.hidden);
        EXPECT_TRUE(MovesSteadily(window.moves, c.shown, c.hidden));
        // After the slide-out the window is hidden and no timer is left armed.
        EXPECT_FALSE(window.visible);
        EXPECT_TRUE(window.timers.empty());
    }
}

TEST(CTaskbarNotifierTest, ShowAgainKeepsTheSlideRestartsTheStayOrBringsAVanishingPopUpBack)
{
    FakeNotifierWindow window;
    window.work = CNotifierRect{0, 0, 1280, 770};
    CTaskbarNotifier notifier(window, nullptr);
    notifier.SetSkinSize(kWidth, kHeight);
    const Point shown{1280 - kWidth, 770 - kHeight};

    // While appearing: the text changes, the slide goes on from where it is.
    notifier.Show("first", 500, 3000, 500);
    // One appear tick moves the pop-up partway; its position and the timer period are recorded.
    notifier.OnTimer(CTaskbarNotifier::kAppearTimer);
    const Point during = window.moves.back();
    const int appearPeriod = window.timers[CTaskbarNotifier::kAppearTimer];
    // Show with other times while appearing changes only the text. Nothing moves and the period
    // stays, yet the stay armed at the end is the new 1000.
    notifier.Show("second", 100, 1000, 100);
    EXPECT_STREQ(notifier.GetText().GetString(), "second");
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kAppearing);
    EXPECT_EQ(window.moves.back(), during);
    EXPECT_EQ(window.timers[CTaskbarNotifier::kAppearTimer], appearPeriod);
    RunTimer(notifier, window, CTaskbarNotifier::kAppearTimer);
    EXPECT_EQ(window.timers[CTaskbarNotifier::kStayTimer], 1000) << "the stay of the latest Show";

    // While shown: the stay starts again.
    notifier.Show("third", 500, 2500, 500);
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kShown);
    EXPECT_EQ(window.timers[CTaskbarNotifier::kStayTimer], 2500);

    // While disappearing: back at once, fully shown, for the whole stay.
    notifier.OnTimer(CTaskbarNotifier::kStayTimer);
    // Two slide-out ticks leave the pop-up partway out, away from the shown point.
    notifier.OnTimer(CTaskbarNotifier::kDisappearTimer);
    notifier.OnTimer(CTaskbarNotifier::kDisappearTimer);
    ASSERT_NE(window.moves.back(), shown);
    const int redraws = window.redraws;
    // Show while disappearing jumps straight to the shown point, kills the slide-out timer,
    // redraws and arms the full stay.
    notifier.Show("fourth", 500, 3000, 500);
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kShown);
    EXPECT_EQ(window.moves.back(), shown);
    EXPECT_EQ(window.timers.count(CTaskbarNotifier::kDisappearTimer), 0u);
    EXPECT_EQ(window.timers[CTaskbarNotifier::kStayTimer], 3000);
    EXPECT_GT(window.redraws, redraws);
    EXPECT_TRUE(window.visible);
    // A stale tick of the slide-out timer moves nothing.
    const std::size_t moves = window.moves.size();
    // A tick for the slide-out timer after it was killed, such as a late timer message could
    // bring, is ignored.
    notifier.OnTimer(CTaskbarNotifier::kDisappearTimer);
    EXPECT_EQ(window.moves.size(), moves);

    notifier.OnTimer(CTaskbarNotifier::kStayTimer);
    EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kDisappearing);
}

TEST(CTaskbarNotifierTest, ASkinThinnerThanOneStepSlidesInOneStep)
{
    struct Case
    {
        int width;
        int height;
        CNotifierRect work;
    };
    // Each skin is 1 or 0 pixels deep on the edge it slides from, thinner than kStep, so the
    // division gives zero steps. A single step is still taken, and the whole 500 ms becomes one
    // tick.
    const Case cases[] = {
        {1, 1, {0, 0, 1280, 770}},   {1, 1, {30, 0, 1280, 800}}, {1, 40, {0, 0, 1250, 800}},
        {40, 1, {0, 30, 1280, 800}}, {0, 0, {0, 0, 1280, 770}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FakeNotifierWindow window;
        window.work = c.work;
        CTaskbarNotifier notifier(window, nullptr);
        notifier.SetSkinSize(c.width, c.height);
        // The last Show argument is 0, and the hide period checked below must survive it.
        notifier.Show("tiny", 500, 3000, 0);
        EXPECT_EQ(window.timers[CTaskbarNotifier::kAppearTimer], 500);
        EXPECT_GE(notifier.GetHideStepPeriod(), 1) << "a zero period would spin the timer";
        // Exactly one tick brings the pop-up in, and one takes it out.
        EXPECT_EQ(RunTimer(notifier, window, CTaskbarNotifier::kAppearTimer), 1);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kShown);
        notifier.OnTimer(CTaskbarNotifier::kStayTimer);
        EXPECT_EQ(RunTimer(notifier, window, CTaskbarNotifier::kDisappearTimer), 1);
        EXPECT_EQ(notifier.GetState(), CTaskbarNotifier::kHidden);
    }
}

TEST(CTaskbarNotifierTest, AClickAsksForTheRestoreOnceAndHoverChangesTheLook)
{
    FakeNotifierWindow window;
    RecordingFramePosts frame;
    CTaskbarNotifier notifier(window, &frame);
    notifier.SetSkinSize(kWidth, kHeight);
    // The underline is the hover style: the normal look checked below has style 0.
    notifier.SetTextFont("Arial", 90, 0, CTaskbarNotifier::kTextUnderline);
    // The normal colour, then the hover colour, as the look checks below show.
    notifier.SetTextColor(0x000000, 0x00C80000);
    notifier.Show("new", 500, 3000, 500);
    RunTimer(notifier, window, CTaskbarNotifier::kAppearTimer);
    EXPECT_TRUE(frame.posted.empty()) << "the animation posts nothing";

    // Each click posts one restore request, so a second click posts a second one.
    notifier.OnClick();
    EXPECT_EQ(frame.posted, std::vector<unsigned>{FrameMessages::WM_APP_RESTORE_WINDOW});
    notifier.OnClick();
    EXPECT_EQ(frame.posted.size(), 2u);

    EXPECT_EQ(notifier.GetTextLook().colour, 0x000000u);
    EXPECT_EQ(notifier.GetTextLook().style, 0);
    EXPECT_STREQ(notifier.GetTextLook().face.GetString(), "Arial");
    const int redraws = window.redraws;
    // Entering twice redraws once, because a hover already in force changes nothing.
    notifier.OnMouseEnter();
    notifier.OnMouseEnter();
    EXPECT_EQ(window.redraws, redraws + 1);
    EXPECT_EQ(notifier.GetTextLook().colour, 0x00C80000u);
    EXPECT_EQ(notifier.GetTextLook().style, CTaskbarNotifier::kTextUnderline);
    // Leaving restores the normal colour and redraws once more.
    notifier.OnMouseLeave();
    EXPECT_EQ(notifier.GetTextLook().colour, 0x000000u);
    EXPECT_EQ(window.redraws, redraws + 2);
}
