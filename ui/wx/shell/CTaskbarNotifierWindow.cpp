/*
 * Provides the on-screen window for CTaskbarNotifier: a shaped, borderless, stay-on-top frame with
 * no taskbar entry that draws a skin bitmap and the notifier's wrapped text. The notifier drives
 * it through the port methods (show, hide, move, redraw, timers and screen areas), while mouse
 * events and timer ticks are passed back to the notifier. ConfigureForFrame derives the text
 * rectangle from the skin's size, so SetSkin must succeed first. OnPaint reads the text, font and
 * rectangle from the notifier on each repaint.
 */
#include "ui/wx/shell/CTaskbarNotifierWindow.h"

#include "foundation/xml/CXmlDocument.h"
#include "ui/wx/common/WxText.h"

#include <wx/bmpbndl.h>
#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/region.h>
#include <wx/tokenzr.h>

#include <vector>

namespace
{

constexpr long kStyle =
    wxFRAME_SHAPED | wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW;

// The frame's look of the text.
constexpr int kPointSizeTenths = 90;
constexpr std::uint32_t kTextColour = 0x00000000;
constexpr std::uint32_t kHoverColour = 0x00C80000;
// Insets in pixels of the text rectangle from the skin's edges: left and right by kTextMargin, top
// by kTextTop, bottom by kTextBottomMargin.
constexpr int kTextMargin = 10;
constexpr int kTextTop = 40;
constexpr int kTextBottomMargin = 25;

// Unpacks a colour whose low byte is red, the next green, then blue; the top byte is ignored.
wxColour FromColourRef(std::uint32_t colour)
{
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// wxRect's right and bottom are inclusive, while the notifier's are one past, so a 100-pixel-wide
// rect at x 0 gives right 100.
CNotifierRect FromWx(const wxRect& rect)
{
    return CNotifierRect{rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1};
}

// Uses the display showing the window, or the first display when the window lies on none.
wxRect DisplayOf(const wxWindow* window, bool clientArea)
{
    const int index = wxDisplay::GetFromWindow(window);
    const wxDisplay display(index != wxNOT_FOUND ? static_cast<unsigned>(index) : 0u);
    return clientArea ? display.GetClientArea() : display.GetGeometry();
}

// An SVG picture at the size its root element gives.
wxBitmap LoadSvg(const wxString& file)
{
    CXmlDocument document;
    // Any failure yields an invalid bitmap, which SetSkin rejects: an unreadable file, a missing
    // root, or a width or height that is not a positive integer (e.g. "200px" fails ToLong).
    if (!document.LoadFile(file.utf8_str().data()) || document.GetDocumentElement() == nullptr)
        return wxBitmap();
    const CXmlNode root(document.GetDocumentElement());
    long width = 0;
    long height = 0;
    if (!ToWx(root.GetAttributeText("width")).ToLong(&width) ||
        !ToWx(root.GetAttributeText("height")).ToLong(&height) || width <= 0 || height <= 0)
        return wxBitmap();
    const wxSize size(static_cast<int>(width), static_cast<int>(height));
    return wxBitmapBundle::FromSVGFile(file, size).GetBitmap(size);
}

// The text broken into lines that fit `width` at word boundaries (a word wider than the line is
// cut where it reaches the edge), its own line breaks kept.
std::vector<wxString> WrapLines(wxDC& dc, const wxString& text, int width)
{
    std::vector<wxString> lines;
    // wxTOKEN_RET_EMPTY_ALL keeps empty paragraphs so blank lines survive; a text ending in a
    // newline yields a final empty token, which is skipped below.
    wxStringTokenizer paragraphs(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens())
    {
        const wxString paragraph = paragraphs.GetNextToken();
        if (paragraph.empty() && !paragraphs.HasMoreTokens())
            break; // the break after the last title
        wxString line;
        wxStringTokenizer words(paragraph, " ", wxTOKEN_STRTOK);
        while (words.HasMoreTokens())
        {
            const wxString word = words.GetNextToken();
            const wxString candidate = line.empty() ? word : line + " " + word;
            // The first word of a line is taken even when wider than width, so each line holds at
            // least one word. For example, at width 100, if "alpha beta" measures 110, "alpha" is
            // pushed and "beta" starts the next line.
            if (line.empty() || dc.GetTextExtent(candidate).x <= width)
            {
                line = candidate;
                continue;
            }
            lines.push_back(line);
            line = word;
        }
        // An empty paragraph pushes an empty line, which keeps the blank line.
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// The timer set calls back into the notifier with the timer's id; m_notifier is built with this
// window and the frame port.
CTaskbarNotifierWindow::CTaskbarNotifierWindow(wxWindow* parent, IFrameMessagePort* frame)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, kStyle),
      m_notifier(*this, frame), m_timers([this](unsigned id) { m_notifier.OnTimer(id); })
{
    // A paint-style background lets OnPaint draw everything through a buffered DC without a
    // separate erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_PAINT, &CTaskbarNotifierWindow::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { m_notifier.OnMouseEnter(); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { m_notifier.OnMouseLeave(); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { m_notifier.OnClick(); });
}

CTaskbarNotifierWindow::~CTaskbarNotifierWindow()
{
    // Stops the notifier's three timers, so no tick reaches m_notifier after destruction.
    for (unsigned timer :
         {CTaskbarNotifier::kAppearTimer, CTaskbarNotifier::kStayTimer, CTaskbarNotifier::kDisappearTimer})
        m_timers.Stop(timer);
}

// SVG files go through LoadSvg by extension, matched case-insensitively, and all others through
// wxImage. A colour with all three components in 0..255 becomes transparent in the window's shape.
// A component out of range, e.g. red -1, clears the shape, so the whole rectangle shows.
bool CTaskbarNotifierWindow::SetSkin(const wxString& file, int red, int green, int blue)
{
    const wxBitmap skin =
        wxFileName(file).GetExt().Lower() == "svg" ? LoadSvg(file) : wxBitmap(wxImage(file));
    if (!skin.IsOk())
        return false;
    m_skin = skin;
    m_notifier.SetSkinSize(m_skin.GetWidth(), m_skin.GetHeight());
    SetSize(m_skin.GetSize());
    const bool transparent = red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    SetShape(transparent ? wxRegion(m_skin, wxColour(red, green, blue)) : wxRegion());
    Refresh();
    return true;
}

bool CTaskbarNotifierWindow::ConfigureForFrame(const wxString& resourcesFolder)
{
    // Without a skin, the font and text rectangle are not set and false is returned.
    if (!SetSkin(resourcesFolder + "/images/" + kFrameSkin))
        return false;
    m_notifier.SetTextFont("Arial", kPointSizeTenths, 0, CTaskbarNotifier::kTextUnderline);
    m_notifier.SetTextColor(kTextColour, kHoverColour);
    // The text rectangle is the skin less the margins; e.g. a 200x120 skin gives left 10, top 40,
    // right 190, bottom 95.
    m_notifier.SetTextRect(CNotifierRect{kTextMargin, kTextTop, m_skin.GetWidth() - kTextMargin,
                                         m_skin.GetHeight() - kTextBottomMargin});
    return true;
}

CNotifierRect CTaskbarNotifierWindow::GetWorkArea() const
{
    // Areas are measured on the parent's display when there is a parent, since this window may sit
    // outside the screen while it moves in.
    return FromWx(DisplayOf(GetParent() != nullptr ? GetParent() : this, /*clientArea=*/true));
}

CNotifierRect CTaskbarNotifierWindow::GetScreenArea() const
{
    return FromWx(DisplayOf(GetParent() != nullptr ? GetParent() : this, /*clientArea=*/false));
}

void CTaskbarNotifierWindow::ShowWindow()
{
    // Shows the window without taking focus from the user's current window.
    ShowWithoutActivating();
}

void CTaskbarNotifierWindow::HideWindow()
{
    Hide();
}

// wxSIZE_ALLOW_MINUS_ONE makes a -1 coordinate or size be used as given, instead of meaning keep
// the current one.
void CTaskbarNotifierWindow::MoveWindow(int x, int y, int width, int height)
{
    // Starting positions lie outside the screen, -1 among them.
    SetSize(x, y, width, height, wxSIZE_ALLOW_MINUS_ONE);
}

// Update paints at once rather than waiting for the event loop, so each step of a move shows.
void CTaskbarNotifierWindow::Redraw()
{
    Refresh();
    Update();
}

void CTaskbarNotifierWindow::StartTimer(unsigned id, int milliseconds)
{
    m_timers.Start(id, static_cast<unsigned long>(milliseconds));
}

void CTaskbarNotifierWindow::StopTimer(unsigned id)
{
    m_timers.Stop(id);
}

void CTaskbarNotifierWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    if (m_skin.IsOk())
        dc.DrawBitmap(m_skin, 0, 0);
    else
        dc.Clear();

    const CTaskbarNotifier::CTextLook look = m_notifier.GetTextLook();
    // The point size comes in tenths, so 90 gives 9.0 points.
    wxFontInfo font(look.pointSizeTenths / 10.0);
    font.FaceName(ToWx(look.face))
        .Bold((look.style & CTaskbarNotifier::kTextBold) != 0)
        .Italic((look.style & CTaskbarNotifier::kTextItalic) != 0)
        .Underlined((look.style & CTaskbarNotifier::kTextUnderline) != 0);
    dc.SetFont(wxFont(font));
    dc.SetTextForeground(FromColourRef(look.colour));
    // A transparent text background keeps the skin visible behind the glyphs.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const CNotifierRect& area = m_notifier.GetTextRect();
    const int width = area.Width();
    const int lineHeight = dc.GetCharHeight();
    // An empty or inverted text rectangle, or a zero line height, draws only the skin.
    if (width <= 0 || lineHeight <= 0)
        return;
    std::vector<wxString> lines = WrapLines(dc, ToWx(m_notifier.GetText()), width);
    // What does not fit ends in an ellipsis on the last line that does.
    const std::size_t fitting = static_cast<std::size_t>(std::max(1, area.Height() / lineHeight));
    // At least one line is kept. For example, a 45-pixel-high area with 14-pixel lines fits 3, so
    // a fourth line is dropped and " ..." is added to the third.
    if (lines.size() > fitting)
    {
        lines.resize(fitting);
        lines.back() += " ...";
    }
    // The remaining lines are centred vertically in the area; if they are taller than the area,
    // they start at its top.
    int y = area.top + std::max(0, (area.Height() - static_cast<int>(lines.size()) * lineHeight) / 2);
    for (const wxString& line : lines)
    {
        // Each line is still ellipsized at the area's width, which trims a word wider than the
        // line and the appended " ..." when it does not fit.
        dc.DrawText(wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, width), area.left, y);
        y += lineHeight;
    }
}
