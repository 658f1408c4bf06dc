#pragma once

// The pop-up that slides out of the taskbar's edge of the screen with the titles of new arrivals,
// stays a while and slides back; a click on it asks the main frame to restore its window. This is
// its animation and its look without a toolkit: the window it moves and its timers are a port.
//
// Hidden -> appearing (Show) -> shown (the slide has ended) -> disappearing (the stay is over) ->
// hidden (back at the start). Show while appearing changes the text only; while shown it restarts
// the stay; while disappearing it brings the window back at once and restarts the stay.

#include "foundation/text/CUtf8String.h"
#include "ui/core/shell/ITaskbarNotifierPort.h"

#include <cstdint>

class IFrameMessagePort;

class CTaskbarNotifier
{
public:
    enum State
    {
        kHidden = 0,
        kAppearing = 1,
        kShown = 2,
        kDisappearing = 3,
    };
    // Where the taskbar is, so where the pop-up comes from.
    enum Edge
    {
        kEdgeTop = 1,
        kEdgeLeft = 2,
        kEdgeRight = 3,
        kEdgeBottom = 4,
    };
    // Bits of a text style.
    enum TextStyle
    {
        kTextBold = 1,
        kTextItalic = 2,
        kTextUnderline = 4,
    };

    static constexpr unsigned kAppearTimer = 1;
    static constexpr unsigned kStayTimer = 2;
    static constexpr unsigned kDisappearTimer = 3;
    // Pixels per animation step.
    static constexpr int kStep = 2;
    // Colours as 0x00BBGGRR.
    static constexpr std::uint32_t kDefaultNormalColour = 0x00B59285;
    static constexpr std::uint32_t kDefaultHoverColour = 0x006A240A;

    // How the text is drawn at the moment (hovered or not).
    struct CTextLook
    {
        CUtf8String face;
        int pointSizeTenths = 90;
        int style = 0;
        std::uint32_t colour = 0;
    };

    // `frame` receives the restore request of a click; it may be null.
    CTaskbarNotifier(ITaskbarNotifierPort& window, IFrameMessagePort* frame);
    CTaskbarNotifier(const CTaskbarNotifier&) = delete;
    CTaskbarNotifier& operator=(const CTaskbarNotifier&) = delete;

    // The skin's size is the window's; the text then fills the whole skin.
    void SetSkinSize(int width, int height);
    void SetTextFont(const CUtf8String& face, int pointSizeTenths, int normalStyle, int hoverStyle);
    void SetTextColor(std::uint32_t normal, std::uint32_t hover);
    void SetTextRect(const CNotifierRect& rect) { m_textRect = rect; }

    // Times in milliseconds: to slide in, to stay, to slide out.
    void Show(const CUtf8String& text, int timeToShow, int timeToStay, int timeToHide);
    void Hide();

    // The window's events.
    void OnTimer(unsigned id);
    void OnMouseEnter();
    void OnMouseLeave();
    // Each click asks for the restore once.
    void OnClick();

    State GetState() const { return m_state; }
    Edge GetEdge() const { return m_edge; }
    const CUtf8String& GetText() const { return m_text; }
    const CNotifierRect& GetTextRect() const { return m_textRect; }
    bool IsHovered() const { return m_hovered; }
    CTextLook GetTextLook() const;
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetShowStepPeriod() const { return m_showStepPeriod; }
    int GetHideStepPeriod() const { return m_hideStepPeriod; }

private:
    // From the work area against the whole screen.
    Edge FindTaskbarEdge(const CNotifierRect& work, const CNotifierRect& screen) const;
    void StartFromHidden(const CNotifierRect& work);
    // One step from the current position towards (x, y), never past it; true once there.
    bool StepTowards(int x, int y);
    void Move();

    ITaskbarNotifierPort& m_window;
    IFrameMessagePort* m_frame;

    CUtf8String m_face;
    int m_pointSizeTenths = 90;
    int m_normalStyle = 0;
    int m_hoverStyle = 0;
    std::uint32_t m_normalColour = kDefaultNormalColour;
    std::uint32_t m_hoverColour = kDefaultHoverColour;
    CNotifierRect m_textRect;
    int m_width = 0;
    int m_height = 0;

    CUtf8String m_text;
    bool m_hovered = false;
    State m_state = kHidden;
    Edge m_edge = kEdgeBottom;
    int m_timeToStay = 0;
    int m_showStepPeriod = 0;
    int m_hideStepPeriod = 0;
    // Hidden just outside the work area, fully shown inside it, and now.
    int m_startX = 0;
    int m_startY = 0;
    int m_shownX = 0;
    int m_shownY = 0;
    int m_x = 0;
    int m_y = 0;
};
