/*
 * Turns the item list view's user actions into messages sent to the frame through the stored send
 * function, and picks a right-clicked row's context menu. A right click records the hit row in
 * m_hitRow for the next menu command. Display-original then opens the item, and the four row
 * commands send their message with m_hitRow's address as lParam. With no row hit, commands are
 * still accepted but send nothing.
 */
#include "ui/core/items/CItemViewEvents.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/ItemAttachments.h"

unsigned GetItemMenu(int kind)
{
    return HasDownloadableAttachment(kind) ? kItemAttachmentMenu : kItemMenu;
}

void CItemViewEvents::OnKeyDown(std::intptr_t key)
{
    if (key == ItemKeys::kUp || key == ItemKeys::kDown)
        m_send(FrameMessages::WM_APP_ITEM_KEYDOWN, key, 0);
}

void CItemViewEvents::OnSelectedByKey()
{
    m_send(FrameMessages::WM_APP_ITEM_CLICKED, 0, 0);
}

void CItemViewEvents::OnReturn()
{
    m_send(FrameMessages::WM_APP_OPEN_ITEM, 0, 0);
}

void CItemViewEvents::OnClick(bool onStateIcon)
{
    m_send(FrameMessages::WM_APP_ITEM_CLICKED, onStateIcon ? kClickOnStateIcon : 0, 0);
}

void CItemViewEvents::OnDoubleClick()
{
    // wParam 1 marks an open from a double click; Return and the display-original command send 0.
    m_send(FrameMessages::WM_APP_OPEN_ITEM, 1, 0);
}

unsigned CItemViewEvents::OnRightClick(int hitRow, int kind)
{
    m_send(FrameMessages::WM_APP_ITEM_CLICKED, 0, 0);
    // Any negative row is stored as -1, so a click on empty space returns menu 0 and blocks later
    // row commands.
    m_hitRow = hitRow < 0 ? -1 : hitRow;
    return m_hitRow < 0 ? 0 : GetItemMenu(kind);
}

namespace
{

// The row commands that become a message carrying the row.
struct CRowCommand
{
    unsigned command;
    unsigned message;
};
constexpr CRowCommand kRowCommands[] = {
    {FrameCommandIds::kItemDelete, FrameMessages::WM_APP_DELETE_ITEM},
    {FrameCommandIds::kItemArchive, FrameMessages::WM_APP_ARCHIVE_ITEM},
    {FrameCommandIds::kItemDownloadNow, FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_NOW},
    {FrameCommandIds::kItemDownloadLater, FrameMessages::WM_APP_DOWNLOAD_ATTACHMENT_LATER},
};

// A linear search of the four entries; nullptr for any other command, which OnMenuCommand then
// reports as not its own.
const CRowCommand* FindRowCommand(unsigned command)
{
    for (const CRowCommand& entry : kRowCommands)
    {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool CItemViewEvents::IsMenuCommand(unsigned command)
{
    return command == FrameCommandIds::kItemDisplayOriginal || FindRowCommand(command) != nullptr;
}

bool CItemViewEvents::OnMenuCommand(unsigned command)
{
    if (command == FrameCommandIds::kItemDisplayOriginal)
    {
        if (m_hitRow >= 0)
            m_send(FrameMessages::WM_APP_OPEN_ITEM, 0, 0);
        return true;
    }
    const CRowCommand* entry = FindRowCommand(command);
    if (entry == nullptr)
        return false;
    // The frame reads the row through the address while the message is handled.
    if (m_hitRow >= 0)
        m_send(entry->message, 0, reinterpret_cast<std::intptr_t>(&m_hitRow));
    return true;
}
