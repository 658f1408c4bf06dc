/*
 * Keeps the drop-down's state: its entries, the selection, the top index and the scroll position.
 * Activate sizes the drop-down once. After that, keys move the scroll position through MoveTo,
 * which drags the selection along and scrolls it into view. The scroll bar moves the top index and
 * the position but leaves the selection where it is. Return, Escape, navigation keys and a button
 * release go to the owner when one is set.
 */
#include "ui/core/downloads/CXComboList.h"

#include <algorithm>
#include <cctype>

namespace
{

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

void CXComboList::SetCurSel(int index)
{
    // Any index outside the entries, including any index on an empty list, clears the selection to
    // -1.
    m_selected = index >= 0 && index < GetCount() ? index : -1;
}

bool CXComboList::Activate(int itemHeight, int clientHeight)
{
    if (!m_firstActivation)
        return false;
    m_firstActivation = false;
    m_itemHeight = std::max(1, itemHeight);
    // Example: 16-pixel entries in a 100-pixel client give 6 visible entries and a window of
    // 6*16+4 = 100 pixels. With 10 entries and entry 4 selected, the maximum is 9, the top is 3
    // and the position is 4.
    m_visible = std::max(1, clientHeight / m_itemHeight);
    m_maximum = std::max(1, GetCount()) - 1;
    const int current = m_selected >= 0 ? m_selected : 0;
    // The entry before the selected one at the top, so that the selection never opens on the edge.
    m_top = std::max(0, current - 1);
    m_position = std::min(current, m_maximum);
    return true;
}

int CXComboList::ItemFromPoint(int y) const
{
    if (y < 0)
        return -1;
    // Integer division picks the whole entry under y, counted from the top index. For example, y
    // 40 with 16-pixel entries and top 3 gives entry 5.
    const int item = m_top + y / m_itemHeight;
    return item < GetCount() ? item : -1;
}

void CXComboList::HotTrack(int item)
{
    if (item < 0 || item >= GetCount() || item == m_selected)
        return;
    m_selected = item;
}

bool CXComboList::OnKeyDown(Key key, char letter)
{
    const int current = m_selected >= 0 ? m_selected : 0;
    int position = current;
    switch (key)
    {
    case Key::Return:
        if (m_owner != nullptr)
            m_owner->OnComboListReturn();
        return true;
    case Key::Escape:
        if (m_owner != nullptr)
            m_owner->OnComboListEscape();
        return true;
    case Key::PageUp:
        position = current - m_visible;
        break;
    case Key::PageDown:
        // Minus one lands on the last entry of a page that starts at the current entry: from 4
        // with 6 visible, the move goes to 9.
        position = current + m_visible - 1;
        break;
    case Key::End:
        position = m_maximum;
        break;
    case Key::Home:
        position = 0;
        break;
    case Key::Up:
        position = current - 1;
        break;
    case Key::Down:
        position = current + 1;
        break;
    case Key::Letter:
    {
        // The next entry after the selection that starts with the letter, round to the start.
        int found = -1;
        // The steps visit every other entry and end on the current one, so a lone match is still
        // found. An empty list skips the loop, so the modulo never divides by zero.
        for (int step = 1; step <= GetCount() && found < 0; ++step)
        {
            const int index = (current + step) % GetCount();
            const CUtf8String& entry = m_items[static_cast<std::size_t>(index)];
            if (!entry.IsEmpty() && Lower(entry.GetAt(0)) == Lower(letter))
                found = index;
        }
        if (found < 0)
            return false;
        position = found;
        break;
    }
    case Key::Other:
        return false;
    }
    if (m_owner != nullptr)
        m_owner->OnComboListKeyDown();
    MoveTo(position);
    return true;
}

void CXComboList::MoveTo(int position)
{
    m_position = std::clamp(position, 0, m_maximum);
    if (GetCount() == 0)
        return;
    // The minimum keeps the selection inside the entries when the item count differs from the
    // count m_maximum was computed for at activation.
    m_selected = std::min(m_position, GetCount() - 1);
    KeepInView(m_selected);
}

void CXComboList::KeepInView(int index)
{
    // Scrolls by as little as possible: with top 3 and 6 visible, index 10 moves the top to 5.
    if (index < m_top)
        m_top = index;
    else if (index >= m_top + m_visible)
        m_top = index - m_visible + 1;
}

void CXComboList::OnVScroll(Scroll code, int thumbPosition)
{
    int position = m_position;
    int top = m_top;
    switch (code)
    {
    case Scroll::LineUp:
        --position;
        --top;
        break;
    case Scroll::LineDown:
        ++position;
        ++top;
        break;
    case Scroll::PageUp:
        position -= m_visible;
        top -= m_visible;
        break;
    case Scroll::PageDown:
        position += m_visible;
        top += m_visible;
        break;
    case Scroll::ThumbPosition:
    case Scroll::ThumbTrack:
        position = thumbPosition;
        top = thumbPosition;
        break;
    case Scroll::Top:
        position = 0;
        top = 0;
        break;
    case Scroll::Bottom:
        position = m_maximum;
        // The clamp below turns this into the last full page: 10 entries with 6 visible give top
        // 4.
        top = GetCount();
        break;
    case Scroll::EndScroll:
        return;
    }
    // The list scrolls, the selection stays; the scroll bar follows.
    m_top = std::clamp(top, 0, std::max(0, GetCount() - m_visible));
    m_position = std::clamp(position, 0, m_maximum);
}

void CXComboList::OnLButtonUp()
{
    if (m_owner != nullptr)
        m_owner->OnComboListLButtonUp();
}
