// The browser pane in the running program: pages from a loopback server, Back and Forward through
// the frame's commands, the forward-by-mail dialog, and a page forwarded to a loopback mail server.

#include "tests/support/HttpTestServer.h"
#include "tests/support/JsonValue.h"
#include "tests/support/ListDatabaseFixture.h"
#include "tests/support/ProgramUnderTest.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/wx/WxTestSupport.h"
#include "ui/core/frame/FrameCommandIds.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <fstream>

using namespace quenlark::test;

namespace
{

// Builds a page whose title is both the document title and its one paragraph, on a solid
// background with no margin, so a "wait frame browser page" command can match the title and a
// screenshot can test the colour.
std::string Page(const std::string& title, const std::string& colour)
{
    return "<html><head><title>" + title + "</title></head><body style=\"background:" + colour +
           ";margin:0\"><p>" + title + "</p></body></html>";
}

// Each test starts from a list database holding default.mdb, an HTTP server with two pages that
// differ in title and colour, and a sender address in the preferences.
class BrowserEndToEndTest : public ListDatabaseTest
{
protected:
    void SetUp() override
    {
        SetUpLists({"default.mdb"});
        // The two pages are green and red, far enough apart that the pixel check later tells which
        // one is on screen.
        m_server.ServeText("/first.html", Page("First page", "#2a9d4f"), "text/html");
        m_server.ServeText("/second.html", Page("Second page", "#d04030"), "text/html");
        // The forwarding test later replaces these personal settings with its own, which keep this
        // address and add an SMTP server.
        CPersonalSettings personal;
        personal.strEmailAdress = "me@sender.test";
        GetConfig()->SetPersonalSettings(personal);
        DeleteConfig(); // written now, read by the program
    }

    // Turns a frame command id into the script line that sends it, e.g. id 5 gives "command frame
    // 5".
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
    // Loading two pages in turn gives a history of two, so Back lands on the first and Forward on
    // the second; each wait checks by title that the page really changed before the next step.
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
    // After Forward the history stands at its end, so Back must be enabled and Forward disabled;
    // commands with other ids are not checked.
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
    // Screenshots are retaken for up to 60 seconds until a 40 by 40 square, starting at half the
    // width and seven tenths of the height, has more than 1500 of its 1600 pixels near the second
    // page's red; at 800x600 the square starts at 400,420.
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
    // The dialog is shot while open, then cancelled, so the frame can close and the program can
    // exit with 0.
    m_program.AddCommand("shot frame " + dialog);
    m_program.AddCommand("end dialog cancel");
    m_program.AddCommand("close frame");
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(120), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);
}

// A page forwarded through the SMTP server the Personal page names with its port: the user hears it
// was sent, and the server gets a message a mail client files (dated, identified, the page's
// address in its text, the page attached as an HTML file). A server that refuses is quoted.
TEST_F(BrowserEndToEndTest, AForwardedPageReachesTheServerOnThePortOfTheServerField)
{
    // Two servers on different loopback addresses: one answers every command, the other is set up
    // with "RCPT" so that, as the second expected prompt shows, delivery fails with "550 refused".
    SmtpTestServer smtp;
    smtp.AnswerCommands();
    SmtpTestServer refusing(SmtpTestServer::kDefaultGreeting, "127.0.0.2");
    refusing.AnswerCommands("RCPT");
    CPersonalSettings personal;
    personal.strEmailAdress = "me@sender.test";
    personal.strServerSMTP = ("127.0.0.1:" + std::to_string(smtp.Port())).c_str();
    GetConfig()->SetPersonalSettings(personal);
    DeleteConfig();

    ASSERT_TRUE(m_program.Start());
    m_program.AddCommand("wait frame idle 120");
    m_program.AddCommand("set frame browser " + m_server.Url("/first.html"));
    m_program.AddCommand("wait frame browser page \"First page\" 60");
    m_program.AddCommand(Command(FrameCommandIds::kBrowserSendEmail));
    m_program.AddCommand("wait dialog");
    m_program.AddCommand("set dialog recipient friend@example.test");
    m_program.AddCommand("click dialog ok");
    // The success prompt must appear before the servers are changed, so the first prompt belongs
    // to the first send.
    m_program.AddCommand("wait message-box 1");
    // Through the refusing server, named on the Preferences sheet's Personal page.
    m_program.AddCommand("command frame " + std::to_string(FrameCommandIds::kPreferences));
    m_program.AddCommand("wait prefs");
    m_program.AddCommand("select prefs pages Personal");
    // The refusing server is set in the running program through the Preferences sheet, not in the
    // stored file, so the second send must use the changed setting without a restart.
    m_program.AddCommand("set prefs smtp-edit 127.0.0.2:" + std::to_string(refusing.Port()));
    m_program.AddCommand("click prefs ok");
    m_program.AddCommand(Command(FrameCommandIds::kBrowserSendEmail));
    m_program.AddCommand("wait dialog");
    m_program.AddCommand("click dialog ok");
    m_program.AddCommand("wait message-box 2");
    const std::string dump = m_program.File("dump.json");
    m_program.AddCommand("dump frame " + dump);
    m_program.AddCommand("close frame");
    std::string failure;
    ASSERT_TRUE(m_program.WaitForCommands(m_program.GetCommandCount(), std::chrono::seconds(180), &failure))
        << failure;
    EXPECT_EQ(m_program.Wait(), 0);

    std::string error;
    const JsonValue state = JsonValue::Parse(ReadFileText(dump), &error);
    ASSERT_TRUE(error.empty()) << error;
    // Exactly two prompts: success from the accepting server, then a failure quoting the refusing
    // server's address, port and reply.
    ASSERT_EQ(state["prompts"].Size(), 2u);
    EXPECT_EQ(state["prompts"][0]["text"].String(), "Mail sent successfully");
    EXPECT_EQ(state["prompts"][1]["text"].String(),
              "Mail failed to deliver\n\n127.0.0.2:" + std::to_string(refusing.Port()) + ": 550 refused");

    // The accepting server holds one message; its headers must begin lines, the page's URL must
    // end a line, and the attachment must carry the fixed file name.
    ASSERT_EQ(smtp.MessageCount(), 1u);
    const std::string received = smtp.Received();
    EXPECT_NE(received.find("\r\nDate: "), std::string::npos) << received;
    EXPECT_NE(received.find("\r\nMessage-ID: <"), std::string::npos) << received;
    EXPECT_NE(received.find(m_server.Url("/first.html") + "\r\n"), std::string::npos) << received;
    EXPECT_NE(received.find("filename=\"Quenlark Feed Forward.html\""), std::string::npos) << received;
    // The refusing server stored nothing, so the failed send left no message behind.
    EXPECT_EQ(refusing.MessageCount(), 0u);
}
