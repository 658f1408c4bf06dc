#pragma once

// The main frame's status bar: the message pane, the Caps, Num and Scroll Lock indicators, and a
// 12-pixel pane with the state image of the page's feeds. A click on the image while the page
// announces feeds runs "Look for News Feed from Current Page" in the window above.

#include "ui/core/frame/IStatusBarPort.h"

#include <wx/bitmap.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include <vector>

class CXStatusBar : public wxStatusBar, public IStatusBarPort
{
public:
    static constexpr int kStateImageSize = 12;

    explicit CXStatusBar(wxWindow* parent);

    void SetPaneText(int pane, const CUtf8String& text) override;
    CUtf8String GetPaneText(int pane) const override;
    void SetStateImage(int index) override;
    int GetStateImage() const override { return m_state.Get(); }

    // Shows the keyboard's lock states in the indicator panes.
    void UpdateIndicators();
    // The picture of the state pane, which takes the click.
    wxWindow* GetStatePicture() const { return m_picture; }

private:
    void PlaceStateImage();
    void OnStateClicked();

    CStateImage m_state;
    std::vector<wxBitmap> m_images;
    wxStaticBitmap* m_picture = nullptr;
};
