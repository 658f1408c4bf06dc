#pragma once

// The drop-down list that opens under a drop-down cell of the report list, without a toolkit: its
// entries, the selection, which entries are in view, the scroll bar's position, and what the mouse
// and the keys do. The selection follows the mouse (hot tracking); the keys move it (with
// type-ahead on letters); the outcome goes to the owner. A view (ui/wx/downloads/CXComboListView) draws the
// entries from the top index and reports the mouse and the keys.

#include "foundation/text/CUtf8String.h"

#include <vector>

// What the owner hears: the messages the drop-down sends, each without a value.
class IXComboListOwner
{
public:
    virtual ~IXComboListOwner() = default;
    virtual void OnComboListReturn() = 0;
    virtual void OnComboListEscape() = 0;
    // A navigation key moved the selection.
    virtual void OnComboListKeyDown() = 0;
    virtual void OnComboListLButtonUp() = 0;
};

class CXComboList
{
public:
    // Pixels the window adds to its whole entries (a one-pixel inset and the border).
    static constexpr int kFramePixels = 4;

    enum class Key
    {
        Return,
        Escape,
        PageUp,
        PageDown,
        End,
        Home,
        Up,
        Down,
        Letter, // A to Z, any case
        Other,
    };

    enum class Scroll
    {
        LineUp,
        LineDown,
        PageUp,
        PageDown,
        ThumbPosition,
        ThumbTrack,
        Top,
        Bottom,
        EndScroll,
    };

    // The owner may be null (nothing is then sent).
    explicit CXComboList(IXComboListOwner* owner) : m_owner(owner) {}

    void SetItems(const std::vector<CUtf8String>& items) { m_items = items; }
    const std::vector<CUtf8String>& GetItems() const { return m_items; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // -1 none.
    int GetCurSel() const { return m_selected; }
    void SetCurSel(int index);

    // The first call only: the entries of `itemHeight` pixels that fit in `clientHeight` (at least
    // one) decide the window's height (whole entries plus kFramePixels); the scroll bar takes
    // 0..count-1 with that page; the entry before the selected one comes to the top. False when the
    // drop-down was activated before.
    bool Activate(int itemHeight, int clientHeight);
    int GetWindowHeight() const { return m_visible * m_itemHeight + kFramePixels; }
    int GetVisibleCount() const { return m_visible; }
    int GetTopIndex() const { return m_top; }
    int GetItemHeight() const { return m_itemHeight; }
    int GetScrollPosition() const { return m_position; }
    int GetScrollMaximum() const { return m_maximum; }

    // The entry at `y` pixels from the top of the list area; -1 below the last entry.
    int ItemFromPoint(int y) const;
    // The mouse is over the entry (-1: none): it becomes the selection.
    void HotTrack(int item);
    // A key while the drop-down has the focus. False when the key is not the drop-down's (it then
    // goes on unhandled).
    bool OnKeyDown(Key key, char letter = 0);
    void OnVScroll(Scroll code, int thumbPosition = 0);
    void OnLButtonUp();

private:
    // The scroll position, clamped; the selection follows it and stays in view.
    void MoveTo(int position);
    void KeepInView(int index);

    IXComboListOwner* m_owner;
    std::vector<CUtf8String> m_items;
    int m_selected = -1;
    bool m_firstActivation = true;
    int m_itemHeight = 1;
    int m_visible = 1;
    int m_top = 0;
    int m_position = 0;
    int m_maximum = 0;
};
