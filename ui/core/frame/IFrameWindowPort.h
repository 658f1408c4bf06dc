#pragma once

// The main window itself as the frame's decisions see it.

#include "foundation/text/CUtf8String.h"
#include "settings/CConfig.h"

#include <vector>

class IFrameWindowPort
{
public:
    virtual ~IFrameWindowPort() = default;

    virtual void SetTitle(const CUtf8String& title) = 0;
    virtual CUtf8String GetTitle() const = 0;
    // Shown in its normal size and position, restored when minimised.
    virtual void ShowNormal() = 0;
    virtual void Minimize() = 0;
    // Hidden from the desktop (the tray takes its place).
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;
    // The window's rectangle in its normal state.
    virtual CWindowRect GetNormalRect() const = 0;
    virtual void SetNormalRect(const CWindowRect& rect) = 0;
    // The combo tool bar's list selector: the labels in order, the first selected.
    virtual void FillListSelector(const std::vector<CUtf8String>& labels) = 0;
    // Greys or removes a menu item (the BitTorrent Manager without an engine).
    virtual void RemoveMenuCommand(unsigned id) = 0;
    // The wait cursor while the UI thread does something the user waits for; calls nest.
    virtual void SetBusy(bool busy) { (void)busy; }
};
