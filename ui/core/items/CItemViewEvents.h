#pragma once

// What the item list view does with the user's actions, without a toolkit: every action becomes a
// message to the main frame, and a right click picks the row's context menu. The view keeps the
// row the last right click hit (-1 when none); the row commands send the address of that index.

#include <cstdint>
#include <functional>
#include <utility>

// Keys of WM_APP_ITEM_KEYDOWN (the virtual-key numbers the message carries).
namespace ItemKeys
{
constexpr std::intptr_t kUp = 0x26;
constexpr std::intptr_t kDown = 0x28;
} // namespace ItemKeys

// WM_APP_ITEM_CLICKED's wParam when the click hit the row's state icon (which toggles its archive
// flag); 0 for any other click.
constexpr std::intptr_t kClickOnStateIcon = 1;

// The context menus of a row: without a downloadable attachment, and with one.
constexpr unsigned kItemMenu = 210;
constexpr unsigned kItemAttachmentMenu = 211;
unsigned GetItemMenu(int kind);

class CItemViewEvents
{
public:
    // Sends a message to the frame and returns its result.
    using Send = std::function<std::intptr_t(unsigned message, std::intptr_t wParam, std::intptr_t lParam)>;

    explicit CItemViewEvents(Send send) : m_send(std::move(send)) {}

    // Up and Down tell the frame; other keys nothing.
    void OnKeyDown(std::intptr_t key);
    // Home, End, Page Up or Page Down has moved the selection: the row is shown as a click shows it.
    void OnSelectedByKey();
    void OnReturn();
    void OnClick(bool onStateIcon);
    void OnDoubleClick();
    // A right click on a row (-1: none) of a media kind: the click is passed on, and the row's
    // menu is returned to be shown (0: none).
    unsigned OnRightClick(int hitRow, int kind);
    // A command of a row's menu; false when it is none of the menus' commands.
    bool OnMenuCommand(unsigned command);
    // Whether the command is one of the row menus' own: the view answers for it, as the frame's
    // commands know nothing of it.
    static bool IsMenuCommand(unsigned command);

    int GetHitRow() const { return m_hitRow; }

private:
    Send m_send;
    int m_hitRow = -1;
};
