#pragma once

// One divider of the main window's panes: the tree pane's right edge in the outer splitter, or the
// item list's bottom edge in the inner one. Until the user moves it, the divider gives its first
// pane kDefaultPercent of the splitter, at the first layout and at every resize. Once the user has
// moved it, every resize keeps the share of the splitter the user gave that pane, so maximising and
// restoring the window brings the panes back as they were. Neither pane is ever laid out narrower
// than kMinPaneSize (the splitters let no drag go below it either), so none vanishes.
//
// The user's move is noticed at the next layout: the divider then stands somewhere other than where
// the last layout put it.

class CPaneDivider
{
public:
    static constexpr int kDefaultPercent = 25;
    static constexpr int kMinPaneSize = 40;

    // Where the divider goes in a splitter now `size` pixels long, the divider standing at `shown`
    // before the new length applies. A splitter without a length keeps the divider where it is.
    int Place(int shown, int size);
    // Where the splitter put the divider (it may keep its panes' own minimum sizes): what the next
    // layout compares with.
    void Placed(int position);

private:
    // The divider as the last layout left it, in a splitter that long; no layout yet while 0.
    int m_placed = 0;
    int m_placedSize = 0;
    // The user's position and the splitter's length then; 0 until the user moves the divider.
    int m_userPosition = 0;
    int m_userSize = 0;
};
