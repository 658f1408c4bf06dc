#pragma once

// The notification-area icon that stands for the window while it is minimised to the tray.

class ITrayIconPort
{
public:
    virtual ~ITrayIconPort() = default;

    // Whether the desktop has a notification area to put the icon in.
    virtual bool IsAvailable() const = 0;
    // True when the icon is shown afterwards.
    virtual bool AddIcon() = 0;
    // True only when it was shown.
    virtual bool RemoveIcon() = 0;
    virtual bool IsShown() const = 0;
};
