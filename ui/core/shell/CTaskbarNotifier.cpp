/*
 * Drives a notification window through the ITaskbarNotifierPort it was given: the window slides in
 * from the taskbar's edge, stays, then slides back out. Show starts or refreshes the cycle.
 * OnTimer moves it on using three timers (appear, stay and disappear), and m_state names the phase
 * so that each tick acts only in its own phase. StartFromHidden computes the positions once per
 * cycle, and StepTowards approaches them at most kStep at a time. Hovering only changes the text
 * look and redraws. A click posts a restore request to the frame, when one was given.
 */
#include "ui/core/shell/CTaskbarNotifier.h"

#include "foundation/messaging/FrameMessages.h"
#include "foundation/messaging/IFrameMessagePort.h"

#include <algorithm>
#include <cstdlib>

CTaskbarNotifier::CTaskbarNotifier(ITaskbarNotifierPort& window, IFrameMessagePort* frame)
    : m_window(window), m_frame(frame)
{
}

void CTaskbarNotifier::SetSkinSize(int width, int height)
{
    // Negative sizes become 0, and the text area is reset to the whole skin.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_textRect = CNotifierRect{0, 0, m_width, m_height};
}

void CTaskbarNotifier::SetTextFont(const CUtf8String& face, int pointSizeTenths, int normalStyle,
                                   int hoverStyle)
{
    m_face = face;
    m_pointSizeTenths = pointSizeTenths;
    m_normalStyle = normalStyle;
    m_hoverStyle = hoverStyle;
}

void CTaskbarNotifier::SetTextColor(std::uint32_t normal, std::uint32_t hover)
{
    m_normalColour = normal;
    m_hoverColour = hover;
    // Colour changes redraw at once, unlike SetTextFont, which does not redraw.
    m_window.Redraw();
}

CTaskbarNotifier::CTextLook CTaskbarNotifier::GetTextLook() const
{
    CTextLook look;
    look.face = m_face;
    look.pointSizeTenths = m_pointSizeTenths;
    look.style = m_hovered ? m_hoverStyle : m_normalStyle;
    look.colour = m_hovered ? m_hoverColour : m_normalColour;
    return look;
}

CTaskbarNotifier::Edge CTaskbarNotifier::FindTaskbarEdge(const CNotifierRect& work,
                                                         const CNotifierRect& screen) const
{
    // A narrower work area means the bar is at a side; if the work area still starts at the
    // screen's left, the bar is on the right. A shorter work area pushed down means a top bar.
    // Anything else, including a full work area, counts as the bottom.
    if (work.Width() < screen.Width())
        return work.left == screen.left ? kEdgeRight : kEdgeLeft;
    if (work.Height() < screen.Height() && work.top > screen.top)
        return kEdgeTop;
    return kEdgeBottom;
}

void CTaskbarNotifier::Show(const CUtf8String& text, int timeToShow, int timeToStay, int timeToHide)
{
    m_text = text;
    m_timeToStay = timeToStay;
    switch (m_state)
    {
    case kHidden:
    {
        const CNotifierRect work = m_window.GetWorkArea();
        m_edge = FindTaskbarEdge(work, m_window.GetScreenArea());
        // A skin thinner than one step in the sliding direction still slides in one step.
        const int span = m_edge == kEdgeLeft || m_edge == kEdgeRight ? m_width : m_height;
        // For example, with span / kStep = 20 and timeToShow 500, steps are 25 apart. The periods
        // are fixed here for the whole cycle, so later Show calls do not change them.
        const int steps = std::max(1, span / kStep);
        // A period of 0 would make the timer spin.
        m_showStepPeriod = std::max(1, timeToShow / steps);
        m_hideStepPeriod = std::max(1, timeToHide / steps);
        StartFromHidden(work);
        break;
    }
    // Mid-slide, only the new text is drawn. The stay timer starts with the new m_timeToStay once
    // the slide ends.
    case kAppearing:
        m_window.Redraw();
        break;
    case kShown:
        // This restarts the stay timer, so the new text gets the full stay time.
        m_window.Redraw();
        m_window.StartTimer(kStayTimer, m_timeToStay);
        break;
    case kDisappearing:
        // The slide out is abandoned, and the window jumps straight back to its shown place
        // without sliding.
        m_window.StopTimer(kDisappearTimer);
        m_window.StartTimer(kStayTimer, m_timeToStay);
        m_state = kShown;
        m_x = m_shownX;
        m_y = m_shownY;
        Move();
        m_window.Redraw();
        break;
    }
}

void CTaskbarNotifier::StartFromHidden(const CNotifierRect& work)
{
    switch (m_edge)
    {
    // The start lies just outside the work area on the taskbar's side, and the shown place lies
    // just inside it. For side bars the window sits at the bottom; for top and bottom bars it sits
    // at the right.
    case kEdgeRight:
        m_startX = work.right;
        m_startY = work.bottom - m_height;
        m_shownX = m_startX - m_width;
        m_shownY = m_startY;
        break;
    case kEdgeLeft:
        m_startX = work.left - m_width;
        m_startY = work.bottom - m_height;
        m_shownX = work.left;
        m_shownY = m_startY;
        break;
    case kEdgeTop:
        m_startX = work.right - m_width;
        m_startY = work.top - m_height;
        m_shownX = m_startX;
        m_shownY = work.top;
        break;
    case kEdgeBottom:
        m_startX = work.right - m_width;
        m_startY = work.bottom;
        m_shownX = m_startX;
        m_shownY = work.bottom - m_height;
        break;
    }
    // The window is moved to the start before it is shown, so it appears outside the work area
    // rather than where it last was.
    m_x = m_startX;
    m_y = m_startY;
    m_state = kAppearing;
    Move();
    m_window.ShowWindow();
    m_window.StartTimer(kAppearTimer, m_showStepPeriod);
}

void CTaskbarNotifier::Hide()
{
    // Stopping every timer lets Hide end the cycle from any state.
    for (unsigned timer : {kAppearTimer, kStayTimer, kDisappearTimer})
        m_window.StopTimer(timer);
    m_window.HideWindow();
    m_state = kHidden;
}

bool CTaskbarNotifier::StepTowards(int x, int y)
{
    const auto step = [](int from, int to) {
        // Each axis moves at most kStep and never past the target: going from 100 towards 95 with
        // a larger kStep, it stops at 95. The method returns true once both axes arrive.
        const int distance = std::min(kStep, std::abs(to - from));
        return from + (to > from ? distance : -distance);
    };
    m_x = step(m_x, x);
    m_y = step(m_y, y);
    Move();
    return m_x == x && m_y == y;
}

void CTaskbarNotifier::OnTimer(unsigned id)
{
    // A tick acts only when its timer matches the state, so a tick left over from an earlier phase
    // does nothing.
    if (id == kAppearTimer && m_state == kAppearing)
    {
        if (StepTowards(m_shownX, m_shownY))
        {
            m_window.StopTimer(kAppearTimer);
            m_window.StartTimer(kStayTimer, m_timeToStay);
            m_state = kShown;
        }
    }
    else if (id == kStayTimer && m_state == kShown)
    {
        // Stopping the stay timer makes it fire once; then the slide out begins.
        m_window.StopTimer(kStayTimer);
        m_window.StartTimer(kDisappearTimer, m_hideStepPeriod);
        m_state = kDisappearing;
    }
    else if (id == kDisappearTimer && m_state == kDisappearing)
    {
        // Back at the start position, the cycle ends hidden.
        if (StepTowards(m_startX, m_startY))
            Hide();
    }
}

void CTaskbarNotifier::Move()
{
    m_window.MoveWindow(m_x, m_y, m_width, m_height);
}

void CTaskbarNotifier::OnMouseEnter()
{
    // A redraw happens only when the hover state changes.
    if (m_hovered)
        return;
    m_hovered = true;
    m_window.Redraw();
}

void CTaskbarNotifier::OnMouseLeave()
{
    if (!m_hovered)
        return;
    m_hovered = false;
    m_window.Redraw();
}

void CTaskbarNotifier::OnClick()
{
    // Without a frame, the click does nothing.
    if (m_frame != nullptr)
        m_frame->Post(FrameMessages::WM_APP_RESTORE_WINDOW, 0);
}
