// The main window's dividers in the real program: a quarter for the tree and for the item list at
// first, and where the user dragged them, in proportion, once the window is resized.

#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace quenlark::test;

namespace
{

class PaneLayoutEndToEndTest : public ListDatabaseTest
{
protected:
    // No window rectangle is stored, so the window opens normally at its first size, centred,
    // whatever the start-up mode says.
    void SetUp() override
    {
        ListDatabaseTest::SetUp();
        // Written now, read by the program.
        DeleteConfig();
    }

    ProgramUnderTest m_program{m_dir.Path()};
};

// A divider's position scaled from one length of its splitter to another, as the user's share.
std::int64_t Scaled(const JsonValue& from, const JsonValue& to)
{
    return from["position"].Int() * to["length"].Int() / from["length"].Int();
}

} // namespace

TEST_F(PaneLayoutEndToEndTest, ADraggedDividerKeepsItsShareWhenTheWindowIsResized)
{
    ASSERT_TRUE(m_program.Start());
    const std::string first = m_program.File("first.json");
    const std::string dragged = m_program.File("dragged.json");
    const std::string grown = m_program.File("grown.json");
    const std::string back = m_program.File("back.json");
    for (const std::string& command :
         {std::string("wait frame idle 120"), std::string("resize frame 1000 700"), "dump frame " + first,
          std::string("drag frame divider tree 150"), std::string("drag frame divider items 120"),
          "dump frame " + dragged, std::string("resize frame 1200 820"), "dump frame " + grown,
          std::string("resize frame 1000 700"), "dump frame " + back, std::string("close frame")})
        m_program.AddCommand(command);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    // Untouched, each divider gives its first pane a quarter.
    const JsonValue start = ReadJson(first)["dividers"];
    for (const char* divider : {"tree", "items"})
        EXPECT_EQ(start[divider]["length"].Int() / 4, start[divider]["position"].Int()) << divider;

    // The drag moved them as far as the pointer went.
    const JsonValue moved = ReadJson(dragged)["dividers"];
    EXPECT_NEAR(start["tree"]["position"].Int() + 150, moved["tree"]["position"].Int(), 2);
    EXPECT_NEAR(start["items"]["position"].Int() + 120, moved["items"]["position"].Int(), 2);

    // A larger window keeps the user's share, not the quarter; the old size brings them back.
    const JsonValue larger = ReadJson(grown)["dividers"];
    const JsonValue restored = ReadJson(back)["dividers"];
    for (const char* divider : {"tree", "items"})
    {
        ASSERT_GT(larger[divider]["length"].Int(), moved[divider]["length"].Int()) << divider;
        EXPECT_NEAR(Scaled(moved[divider], larger[divider]), larger[divider]["position"].Int(), 1) << divider;
        EXPECT_GT(larger[divider]["position"].Int(), larger[divider]["length"].Int() / 4 + 50) << divider;
        EXPECT_EQ(moved[divider]["position"].Int(), restored[divider]["position"].Int()) << divider;
    }
}
