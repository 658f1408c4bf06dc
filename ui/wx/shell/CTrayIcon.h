#pragma once

// The notification-area icon that stands for the main window while it is minimised to the tray:
// activating it (a double click; a single click where the desktop activates icons so) restores the
// window, the right button opens the tray menu (resource 156) whose commands go to the frame.
// While the icon is shown it watches the tray host: when a host appears again after it was gone,
// the icon is put back into it.

#include "ui/core/frame/ITrayIconPort.h"

#include <wx/bitmap.h>
#include <wx/taskbar.h>
#include <wx/timer.h>

#include <memory>

class CMainFrameCore;

class CTrayIcon final : public ITrayIconPort
{
public:
    static constexpr const char* kTip = "Quenlark\nNewsReader/PodCaster";
    static constexpr unsigned kMenu = 156;
    // How often a shown icon looks for its tray host.
    static constexpr int kWatchMilliseconds = 1000;

    CTrayIcon(CMainFrameCore& frame, const wxBitmap& icon);
    // Removes a shown icon.
    ~CTrayIcon() override;
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    bool IsAvailable() const override;
    bool AddIcon() override;
    bool RemoveIcon() override;
    bool IsShown() const override { return m_shown; }

private:
    class CIcon;

    void OnWatch();

    wxBitmap m_bitmap;
    std::unique_ptr<CIcon> m_icon;
    wxTimer m_watch;
    bool m_shown = false;
    bool m_hostSeen = false;
};
