#pragma once

// The page frame of a tree property sheet on the screen: a caption band with the page's icon and
// title above the page, or, for a tree node without a page, a message centred where the page
// would be. What it draws and where comes from CPropPageFrame.

#include "ui/core/preferences/CPropPageFrame.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

class CPropPageFrameTab final : public wxPanel, private CPropPageFrame::IInvalidate
{
public:
    // The room a page gets (in DIPs), the pages' own best size when larger.
    static constexpr int kPageWidth = 540;
    static constexpr int kPageHeight = 356;

    explicit CPropPageFrameTab(wxWindow* parent);
    ~CPropPageFrameTab() override;

    CPropPageFrame& GetFrame() { return m_frame; }
    // The page shown below the caption band (a child of this frame).
    void SetPage(wxWindow* page);
    wxWindow* GetPage() const { return m_page; }
    // The room kept for the page whether it is made yet or not, so the sheet is sized for it once.
    void SetPageRoom(const wxSize& room) { m_room = room; }
    void SetCaptionIcon(const wxBitmap& icon);

    wxSize DoGetBestClientSize() const override;

private:
    void Invalidate() override;
    void LayOutPage();
    void OnPaint(wxPaintEvent& event);

    CPropPageFrame m_frame;
    wxWindow* m_page = nullptr;
    wxSize m_room = wxDefaultSize;
    wxBitmap m_icon;
};
