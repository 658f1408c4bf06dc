/*
 * Paints a page frame and keeps its page window laid out, with CPropPageFrame supplying the
 * caption and page rectangles. The panel paints the caption band with its icon and bold title. On
 * every resize it fits the page window into the page area. When no page window is set, it paints
 * the frame's message there. The panel registers itself as the frame's window, so the frame calls
 * back through Invalidate, which lays out again and repaints.
 */
#include "ui/wx/preferences/CPropPageFrameTab.h"

#include "ui/core/preferences/CThemeLib.h"
#include "ui/wx/common/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace
{

constexpr int kCaptionPadding = 6;

wxRect ToWxRect(const CFrameRect& rect)
{
    return wxRect(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

CPropPageFrameTab::CPropPageFrameTab(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    // wxAutoBufferedPaintDC needs the paint background style; the handler clears the background
    // itself only when no theme is active.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The band is one text line plus padding above and below; for example, a 16-pixel character
    // height gives 28.
    m_frame.SetCaptionHeight(GetCharHeight() + 2 * kCaptionPadding);
    m_frame.SetWindow(this);
    Bind(wxEVT_PAINT, &CPropPageFrameTab::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOutPage();
        Refresh();
        event.Skip();
    });
}

CPropPageFrameTab::~CPropPageFrameTab()
{
    // Detaches the panel from the frame before the panel goes, so the frame no longer calls back
    // into it.
    m_frame.SetWindow(nullptr);
}

void CPropPageFrameTab::SetPage(wxWindow* page)
{
    m_page = page;
    LayOutPage();
}

void CPropPageFrameTab::SetCaptionIcon(const wxBitmap& icon)
{
    m_icon = icon;
    Refresh();
}

wxSize CPropPageFrameTab::DoGetBestClientSize() const
{
    // Pages are made when first shown: until then a frame asks for the room its page will need.
    wxSize size = FromDIP(wxSize(kPageWidth, kPageHeight));
    // Takes the largest of the default room, the measured room and the made page's best size, then
    // adds the caption band. For example, a 540x356 default and a 600x300 room give 600x356 before
    // the caption.
    size.IncTo(m_room);
    if (m_page != nullptr)
        size.IncTo(m_page->GetBestSize());
    if (m_frame.IsCaptionShown())
        size.y += m_frame.GetCaptionHeight();
    return size;
}

void CPropPageFrameTab::Invalidate()
{
    LayOutPage();
    Refresh();
}

void CPropPageFrameTab::LayOutPage()
{
    if (m_page == nullptr)
        return;
    const wxSize client = GetClientSize();
    m_page->SetSize(ToWxRect(m_frame.CalcPageArea(CFrameRect{0, 0, client.x, client.y})));
}

void CPropPageFrameTab::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const CFrameRect client{0, 0, size.x, size.y};
    // Without a visual-styles library the frame keeps the window's own background.
    if (!CThemeLib::Get().IsThemeActive())
    {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }

    const wxRect band = ToWxRect(m_frame.CalcCaptionArea(client));
    if (band.height > 0)
    {
        dc.GradientFillLinear(band, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT),
                              wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), wxEAST);
        int x = band.x + kCaptionPadding;
        if (m_icon.IsOk())
        {
            // The icon is centred vertically in the band, and the title starts one padding past
            // it.
            dc.DrawBitmap(m_icon, x, band.y + (band.height - m_icon.GetHeight()) / 2, true);
            x += m_icon.GetWidth() + kCaptionPadding;
        }
        wxFont bold = GetFont();
        bold.MakeBold();
        dc.SetFont(bold);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        const wxString caption = ToWx(m_frame.GetCaptionText());
        dc.DrawText(caption, x, band.y + (band.height - dc.GetTextExtent(caption).GetHeight()) / 2);
    }

    if (m_page == nullptr && m_frame.HasMessage())
    {
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawLabel(ToWx(m_frame.GetMessageText()), ToWxRect(m_frame.CalcPageArea(client)), wxALIGN_CENTER);
    }
}
