// What the item list view tells the frame for each of the user's actions, and its row menus.

#include "ui/core/items/CItemViewEvents.h"

#include "foundation/messaging/FrameMessages.h"
#include "ui/core/frame/FrameCommandIds.h"
#include "ui/core/items/ItemAttachments.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One message, as the events handed it to the sender.
struct Sent
{
    unsigned message;
    std::intptr_t wParam;
    int row; // the row the lParam pointed at, -2 without one
};

class CItemViewEventsTest : public ::testing::Test
{
protected:
    // The sender records every message and returns 0. m_sent is built after m_events, but the
    // lambda only touches it when called, and by then both exist.
    CItemViewEvents m_events{
        [this](unsigned message, std::intptr_t wParam, std::intptr_t lParam) -> std::intptr_t {
            // lParam is read as a pointer to an int that holds the row.
            m_sent.push_back(Sent{message, wParam, lParam != 0 ? *reinterpret_cast<const int*>(lParam) : -2});
            return 0;
        }};
    std::vector<Sent> m_sent;
};

} // namespace

TEST_F(CItemViewEventsTest, EachActionBecomesItsMessage)
{
    using namespace FrameMessages;
    m_events.OnKeyDown(ItemKeys::kUp);
    m_events.OnKeyDown(ItemKeys::kDown);
    m_events.OnKeyDown(0x0D); // any other key: nothing
    m_events.OnReturn();
    m_events.OnClick(false);
    m_events.OnClick(true);
    m_events.OnDoubleClick();
    // Return opens with 0 and a double click opens with 1, and a click on the state icon carries
    // kClickOnStateIcon. Key 0x0D sends nothing, so the seven calls give six messages.
    const std::vector<std::pair<unsigned, std::intptr_t>> expected = {
        {WM_APP_ITEM_KEYDOWN, ItemKeys::kUp},
        {WM_APP_ITEM_KEYDOWN, ItemKeys::kDown},
        {WM_APP_OPEN_ITEM, 0},
        {WM_APP_ITEM_CLICKED, 0},
        {WM_APP_ITEM_CLICKED, kClickOnStateIcon},
        {WM_APP_OPEN_ITEM, 1},
    };
    ASSERT_EQ(m_sent.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
    {
        EXPECT_EQ(m_sent[n].message, expected[n].first) << n;
        EXPECT_EQ(m_sent[n].wParam, expected[n].second) << n;
    }
}

TEST_F(CItemViewEventsTest, ARightClickPicksTheRowsMenuAndItsCommandsCarryTheRow)
{
    using namespace FrameMessages;
    using namespace FrameCommandIds;
    // No row: the click still counts, but there is no menu and the row commands do nothing.
    EXPECT_EQ(m_events.OnRightClick(-1, kItemAudio), 0u);
    // The hit row stays -1, yet OnMenuCommand still returns true for the row command while sending
    // nothing.
    EXPECT_EQ(m_events.GetHitRow(), -1);
    EXPECT_TRUE(m_events.OnMenuCommand(kItemDelete));
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].message, WM_APP_ITEM_CLICKED);

    // News and stream rows get the plain item menu and the torrent row gets the attachment menu.
    // The last right click leaves row 5 as the hit row for the commands below.
    EXPECT_EQ(m_events.OnRightClick(3, kItemNews), kItemMenu);
    EXPECT_EQ(m_events.OnRightClick(4, kItemStream), kItemMenu);
    EXPECT_EQ(m_events.OnRightClick(5, kItemTorrent), kItemAttachmentMenu);
    m_sent.clear();
    const std::vector<std::pair<unsigned, unsigned>> commands = {
        {kItemDisplayOriginal, WM_APP_OPEN_ITEM},
        {kItemDelete, WM_APP_DELETE_ITEM},
        {kItemArchive, WM_APP_ARCHIVE_ITEM},
        {kItemDownloadNow, WM_APP_DOWNLOAD_ATTACHMENT_NOW},
        {kItemDownloadLater, WM_APP_DOWNLOAD_ATTACHMENT_LATER},
    };
    for (const auto& [command, message] : commands)
        EXPECT_TRUE(m_events.OnMenuCommand(command));
    // A command outside the row menus is not handled and sends nothing.
    EXPECT_FALSE(m_events.OnMenuCommand(kRefreshNow));
    ASSERT_EQ(m_sent.size(), commands.size());
    for (std::size_t n = 0; n < commands.size(); ++n)
    {
        EXPECT_EQ(m_sent[n].message, commands[n].second) << n;
        // kItemDisplayOriginal sends its message without a row, and every other command carries
        // row 5.
        EXPECT_EQ(m_sent[n].row, n == 0 ? -2 : 5) << n;
    }
}
