/*
 * Puts CXComboList's selection logic on the screen as a pop-up. Key codes and scroll-bar events
 * are turned into the list's own Key and Scroll values, the list decides what they do, and the
 * view then brings its scroll bar into line and repaints the child window that holds the entries.
 * ShowBelow has to run before the list has any sizes, because it is what calls Activate with the
 * item height. Finish hides the pop-up and then passes the outcome to the Done callback.
 */
#include "ui/wx/downloads/CXComboListView.h"

#include "ui/wx/common/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace
{

// Added to the character height to give each row's height. The text is drawn this far in from the
// left and half of it down from the row's top.
constexpr int kItemPadding = 4;

// Maps a wx key code to the list's Key. Codes 'A' to 'Z' also hand the letter back through
// `letter`. Any code not listed here gives Other.
CXComboList::Key KeyOf(const wxKeyEvent& event, char& letter)
{
    const int code = event.GetKeyCode();
    if (code >= 'A' && code <= 'Z')
    {
        letter = static_cast<char>(code);
        return CXComboList::Key::Letter;
    }
    switch (code)
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return CXComboList::Key::Return;
    case WXK_ESCAPE:
        return CXComboList::Key::Escape;
    case WXK_PAGEUP:
        return CXComboList::Key::PageUp;
    case WXK_PAGEDOWN:
        return CXComboList::Key::PageDown;
    case WXK_END:
        return CXComboList::Key::End;
    case WXK_HOME:
        return CXComboList::Key::Home;
    case WXK_UP:
        return CXComboList::Key::Up;
    case WXK_DOWN:
        return CXComboList::Key::Down;
    default:
        return CXComboList::Key::Other;
    }
}

// THUMBRELEASE is passed on as ThumbPosition. Any type not matched here ends up as EndScroll.
CXComboList::Scroll ScrollOf(const wxEventType type)
{
    if (type == wxEVT_SCROLL_LINEUP)
        return CXComboList::Scroll::LineUp;
    if (type == wxEVT_SCROLL_LINEDOWN)
        return CXComboList::Scroll::LineDown;
    if (type == wxEVT_SCROLL_PAGEUP)
        return CXComboList::Scroll::PageUp;
    if (type == wxEVT_SCROLL_PAGEDOWN)
        return CXComboList::Scroll::PageDown;
    if (type == wxEVT_SCROLL_TOP)
        return CXComboList::Scroll::Top;
    if (type == wxEVT_SCROLL_BOTTOM)
        return CXComboList::Scroll::Bottom;
    if (type == wxEVT_SCROLL_THUMBTRACK)
        return CXComboList::Scroll::ThumbTrack;
    if (type == wxEVT_SCROLL_THUMBRELEASE)
        return CXComboList::Scroll::ThumbPosition;
    return CXComboList::Scroll::EndScroll;
}

} // namespace

// visibleItems is clamped to at least 1, so zero or a negative count still gives a one-row
// drop-down.
CXComboListView::CXComboListView(wxWindow* owner, const std::vector<CUtf8String>& items, int selected,
                                 int visibleItems, Done done)
    : wxPopupWindow(owner, wxBORDER_SIMPLE), m_list(this), m_visibleItems(std::max(1, visibleItems)),
      m_done(std::move(done))
{
    m_list.SetItems(items);
    m_list.SetCurSel(selected);
    SetFont(owner->GetFont());
    // Entries are painted on this child window rather than on the pop-up itself. With
    // wxBG_STYLE_PAINT the buffered paint handler clears the whole background itself.
    m_items = new wxWindow(this, wxID_ANY);
    m_items->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_items->Bind(wxEVT_PAINT, &CXComboListView::OnPaintItems, this);
    // Hot tracking: the list's current selection follows the pointer, and the window is repainted
    // only when the selection actually changed.
    m_items->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        const int before = m_list.GetCurSel();
        m_list.HotTrack(m_list.ItemFromPoint(event.GetPosition().y));
        if (m_list.GetCurSel() != before)
            m_items->Refresh();
    });
    // The list decides what a release means. Through OnComboListLButtonUp, it finishes with the
    // entry that is currently hot-tracked.
    m_items->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { m_list.OnLButtonUp(); });
    m_scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    // All eight scroll kinds go to one handler, and ScrollOf sorts them out.
    m_scrollBar->Bind(wxEVT_SCROLL_LINEUP, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_LINEDOWN, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_PAGEUP, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_PAGEDOWN, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_TOP, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_BOTTOM, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_THUMBTRACK, &CXComboListView::OnScroll, this);
    m_scrollBar->Bind(wxEVT_SCROLL_THUMBRELEASE, &CXComboListView::OnScroll, this);
}

void CXComboListView::ShowBelow(const wxRect& screenRect)
{
    // Example: a character height of 13 gives an item height of 17. With 20 entries and
    // m_visibleItems 8, visible is 8 and Activate gets 136. An empty list still gets one row.
    const int itemHeight = GetCharHeight() + kItemPadding;
    const int visible = std::min(m_visibleItems, std::max(1, m_list.GetCount()));
    m_list.Activate(itemHeight, visible * itemHeight);
    const int scrollBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const wxSize size(screenRect.width, m_list.GetWindowHeight());
    // The pop-up starts one pixel below the rectangle. Its height is the list's window height,
    // which Activate has just set.
    SetSize(screenRect.GetLeft(), screenRect.GetBottom() + 1, size.x, size.y);
    // Inside the border, one pixel in from the edge; the scroll bar takes a strip on the right.
    const wxSize client = GetClientSize();
    // Example: a 200x140 client area with a 15-pixel scroll bar puts the entries at (1,1), 183
    // wide and 138 high, and the scroll bar at x 184, 15 wide.
    const int inner = client.y - 2;
    m_items->SetSize(1, 1, std::max(1, client.x - 2 - scrollBarWidth), inner);
    m_scrollBar->SetSize(client.x - 1 - scrollBarWidth, 1, scrollBarWidth, inner);
    // The scroll bar is synced only after Activate, because before that the list's counts don't
    // reflect the sizes.
    SyncScrollBar();
    Show();
    Raise();
}

bool CXComboListView::HandleKey(const wxKeyEvent& event)
{
    char letter = 0;
    const CXComboList::Key key = KeyOf(event, letter);
    // Finishing may hand the outcome over and end this window: nothing of it is touched after.
    if (key == CXComboList::Key::Return || key == CXComboList::Key::Escape)
        return m_list.OnKeyDown(key);
    // Returning false tells the owner that the key is not the drop-down's, so the owner's own
    // handling goes ahead.
    if (!m_list.OnKeyDown(key, letter))
        return false;
    SyncScrollBar();
    m_items->Refresh();
    return true;
}

void CXComboListView::Finish(int choice)
{
    // The callback is taken out first, so any later Finish (a second key, or a release after
    // Escape) calls nothing. The outcome is delivered at most once.
    Done done = std::move(m_done);
    m_done = nullptr;
    // The pop-up is hidden before the callback runs, because the callback may arrange for this
    // window to be destroyed.
    Hide();
    if (done)
        done(choice);
}

void CXComboListView::SyncScrollBar()
{
    // The arguments are, in order: position, thumb size, range and page size. Thumb size and page
    // size both take the visible count.
    m_scrollBar->SetScrollbar(m_list.GetScrollPosition(), m_list.GetVisibleCount(),
                              m_list.GetScrollMaximum() + 1, m_list.GetVisibleCount());
}

void CXComboListView::OnScroll(wxScrollEvent& event)
{
    // The event's position travels with every kind of scroll; the list decides whether to use it.
    m_list.OnVScroll(ScrollOf(event.GetEventType()), event.GetPosition());
    SyncScrollBar();
    m_items->Refresh();
}

void CXComboListView::OnPaintItems(wxPaintEvent&)
{
    // Buffered drawing, paired with wxBG_STYLE_PAINT in the constructor, so clearing and redrawing
    // all the rows does not flicker.
    wxAutoBufferedPaintDC dc(m_items);
    const wxSize size = m_items->GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    const int height = m_list.GetItemHeight();
    // Rows are drawn from the list's top index, one item height apart, until the entries run out
    // or the window's bottom is reached. A partly visible last row is drawn and cut off by the
    // window.
    for (int index = m_list.GetTopIndex(), y = 0; index < m_list.GetCount() && y < size.y;
         ++index, y += height)
    {
        const bool selected = index == m_list.GetCurSel();
        if (selected)
        {
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(0, y, size.x, height);
        }
        dc.SetTextForeground(
            wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        // The text sits kItemPadding in from the left and 2 pixels down, which centres it in the 4
        // extra pixels of the row.
        dc.DrawText(ToWx(m_list.GetItems()[static_cast<std::size_t>(index)]), kItemPadding,
                    y + kItemPadding / 2);
    }
}
