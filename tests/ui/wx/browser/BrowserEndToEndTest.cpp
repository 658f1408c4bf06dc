// The browser pane in the running program: pages from a loopback server, Back and Forward through
// the frame's commands, and the forward-by-mail dialog.

#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <fstream>

using namespace quenlark::test;

namespace
{

std::string Page(const std::string& title, const std::string& colour)
{
    return "<html><head><title>" + title + "</title></head><body style=\"background:" + colour +
           ";margin:0\"><p>" + title + "</p></body></html>";
}

class BrowserEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb"});
        m_server.ServeText("/first.html", Page("First page", "#2a9d4f"), "text/html");
        m_server.ServeText("/second.html", Page("Second page", "#d04030"), "text/html");
        CPersonalSettings personal;
        personal.strEmailAdress = "me@sender.test";
        GetConfig()->SetPersonalSettings(personal);
        DeleteConfig(); // written now, read by the program
    }

    std::string Command(unsigned id) const { return "command frame " + std::to_string(id); }

    HttpTestServer m_server;
    ProgramUnderTest m_program{m_dir.Path()};
};

} // namespace

TEST_F(BrowserEndToEndTest, BackAndForwardGoThroughThePagesAndTheMailDialogOpens)
{
    ASSERT_TRUE(m_program.Start());
    const std::string shot = m_program.File("browser.png");
    const std::string dialog = m_program.File("dialog.png");
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("set frame browser " + m_server.Url("/first.html"));
    m_program.AddCommand("wait frame browser page \"First page\" 60");
    m_program.AddCommand("set frame browser " + m_server.Url("/second.html"));
    m_program.AddCommand("wait frame browser page \"Second page\" 60");
    m_program.AddCommand(Command(FrameCommandIds::kBrowserBack));
    m_program.AddCommand("wait frame browser page \"First page\" 60");
    m_program.AddCommand(Command(FrameCommandIds::kBrowserForward));
    m_program.AddCommand("wait frame browser page \"Second page\" 60");
    const std::string dump = m_program.File("dump.json");
    m_program.AddCommand("dump frame " + dump);
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    std::string error;
    const JsonValue state = JsonValue::Parse(ReadFileText(dump), &error);
    ASSERT_TRUE(error.empty()) << error;
    for (const JsonValue& command : state["commands"].Items())
    {
        if (command["id"].Int() == FrameCommandIds::kBrowserBack)
        {
            EXPECT_TRUE(command["enabled"].Bool());
        }
        if (command["id"].Int() == FrameCommandIds::kBrowserForward)
        {
            EXPECT_FALSE(command["enabled"].Bool());
        }
    }
    EXPECT_EQ(m_server.Url("/second.html"), state["browser"]["address"].String());
    EXPECT_TRUE(ShotUntil(
        m_program, shot,
        [](const wxImage& image) {
            return CountPixels(image, wxRect(image.GetWidth() / 2, image.GetHeight() * 7 / 10, 40, 40),
                               [](unsigned char r, unsigned char g, unsigned char b) {
                                   return NearColour(r, g, b, 0xd0, 0x40, 0x30);
                               }) > 1500;
        },
        std::chrono::seconds(60)));

    // The mail button opens the "Forward to ..." dialog; cancelled, nothing is sent.
    m_program.AddCommand(Command(FrameCommandIds::kBrowserSendEmail));
    m_program.AddCommand("shot frame " + dialog);
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
}
