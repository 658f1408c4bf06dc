#pragma once

// The window the taskbar notifier moves: a pop-up that never takes the focus, and the timers that
// drive its animation (by number, as the notifier names them).

struct CNotifierRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class ITaskbarNotifierPort
{
public:
    virtual ~ITaskbarNotifierPort() = default;

    // The screen without the taskbar and other docked bars, and the whole screen.
    virtual CNotifierRect GetWorkArea() const = 0;
    virtual CNotifierRect GetScreenArea() const = 0;

    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void MoveWindow(int x, int y, int width, int height) = 0;
    // Paints the skin and the text again.
    virtual void Redraw() = 0;

    // A later start of the same timer replaces the earlier one.
    virtual void StartTimer(unsigned id, int milliseconds) = 0;
    virtual void StopTimer(unsigned id) = 0;
};
