#pragma once

// Numbers of the main frame's private messages that work off the window thread posts. They keep
// the numbers of the frame's message table (relative to the application range at 0x8000).
namespace FrameMessages {

constexpr unsigned kAppBase = 0x8000;
constexpr unsigned WM_APP_FEED_REFRESHED = kAppBase - 1;
constexpr unsigned WM_APP_NEW_ARRIVALS = kAppBase + 0x1D;
constexpr unsigned WM_APP_STATUS_TEXT = kAppBase + 0x2D;
constexpr unsigned WM_APP_STATUS_IDLE = kAppBase + 0x34;
constexpr unsigned WM_APP_VERSION_CHECKED = kAppBase + 0x3C;

} // namespace FrameMessages
