#include "ui/wx/common/CFileDialogEx.h"
#include "ui/wx/common/CWxFileDialogPort.h"

#include "settings/StringTable.h"
#include "tests/support/TempDir.h"
#include "ui/wx/common/WxText.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <functional>

namespace
{

using quenlark::test::TempDir;

// Answers each file dialog as a user would, once its modal loop runs. The toolkit may process
// queued calls while it shows the dialog, before that loop starts, so the answer waits for it on a
// timer. The answer is asked again on every tick until it says it is done: GTK's chooser takes a
// path set on it only after its own idle work.
class CDialogAnswer final : public wxModalDialogHook, private wxTimer
{
public:
    explicit CDialogAnswer(std::function<bool(wxFileDialog&)> answer) : m_answer(std::move(answer))
    {
        wxModalDialogHook::Register();
    }
    ~CDialogAnswer() override { wxModalDialogHook::Unregister(); }

    int m_dialogs = 0;

private:
    int Enter(wxDialog* dialog) override
    {
        auto* fileDialog = dynamic_cast<wxFileDialog*>(dialog);
        // The file dialog and its base class each announce the same modal run.
        if (fileDialog != nullptr && fileDialog != m_dialog)
        {
            m_dialog = fileDialog;
            ++m_dialogs;
            wxTimer::Start(10);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_dialog = nullptr; }

    void Notify() override
    {
        if (m_dialog == nullptr || !m_dialog->IsModal())
            return;
        if (m_answer(*m_dialog))
            wxTimer::Stop();
    }

    std::function<bool(wxFileDialog&)> m_answer;
    wxFileDialog* m_dialog = nullptr;
};

TEST(CFileDialogExTest, TheNativeDialogGetsTheDecidedStyleFilterAndName)
{
    TempDir dir;
    const CUtf8String filter("Subscription Outline Files (*.opml; *.xml)|*.opml; *xml|All Files (*.*)|*.*||");
    CUtf8String proposed(dir.Path().c_str());
    proposed << "/Tech News";

    CFileDialogEx save(/*open=*/false, "opml", proposed, kOfnFileMustExist, filter);
    EXPECT_TRUE(save.HasFlag(wxFD_SAVE));
    EXPECT_TRUE(save.HasFlag(wxFD_OVERWRITE_PROMPT)) << "a save asks before replacing a file";
    EXPECT_FALSE(save.HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_FALSE(save.HasFlag(wxFD_CHANGE_DIR));
    EXPECT_EQ(ToStdUtf8(save.GetWildcard()),
              "Subscription Outline Files (*.opml; *.xml)|*.opml;*xml|All Files (*.*)|*");
    EXPECT_EQ(ToStdUtf8(save.GetFilename()), "Tech News.opml");

    CFileDialogEx open(/*open=*/true, "opml", "", kOfnOverwritePrompt | kOfnAllowMultiSelect, "");
    EXPECT_TRUE(open.HasFlag(wxFD_OPEN));
    EXPECT_TRUE(open.HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_FALSE(open.HasFlag(wxFD_OVERWRITE_PROMPT));
    EXPECT_FALSE(open.HasFlag(wxFD_MULTIPLE));
    EXPECT_EQ(open.GetWildcard(), wxString(wxFileSelectorDefaultWildcardStr));
}

TEST(CFileDialogExTest, TheTitleAndTheFilterAreInTheInterfaceLanguage)
{
    SetResourceStringOverrides({{kIdsFileOpenTitle, "\xC3\x96"
                                                    "ffnen"},
                                {kIdsFileSaveTitle, "Speichern unter"},
                                {kIdsFilterTorrent, "Torrent-Dateien (*.torrent)"},
                                {kIdsFilterAllFiles, "Alle Dateien (*.*)"}});
    const CUtf8String filter = FileFilterWithAllFiles(kIdsFilterTorrent, "*.torrent");
    CFileDialogEx open(/*open=*/true, "torrent", "", 0, filter);
    CFileDialogEx save(/*open=*/false, "torrent", "", 0, filter);
    SetResourceStringOverrides({});

    EXPECT_EQ(ToStdUtf8(open.GetMessage()), "\xC3\x96"
                                            "ffnen");
    EXPECT_EQ(ToStdUtf8(save.GetMessage()), "Speichern unter");
    EXPECT_EQ(ToStdUtf8(open.GetWildcard()), "Torrent-Dateien (*.torrent)|*.torrent|Alle Dateien (*.*)|*");
}

TEST(CFileDialogExTest, CancellingAnswersTwoAndLeavesNoPath)
{
    CDialogAnswer answer([](wxFileDialog& dialog) {
        dialog.EndModal(wxID_CANCEL);
        return true;
    });
    CFileDialogEx dialog(/*open=*/true, "torrent", "", 0, "Open Torrent File (*.torrent)|*.torrent||");
    EXPECT_EQ(dialog.DoModal(), kFileDialogCancel);

    CWxFileDialogPort port;
    FileDialogRequest request;
    request.open = false;
    CUtf8String path("stale");
    EXPECT_EQ(port.DoModal(request, path), kFileDialogCancel);
    EXPECT_STREQ(path.GetString(), "");
    EXPECT_EQ(answer.m_dialogs, 2);
}

TEST(CFileDialogExTest, ChoosingAFileAnswersOneWithItsPath)
{
    TempDir dir;
    const std::string chosen = dir.Path() + "/Gr\xC3\xBC\xC3\x9F"
                                            "e feeds.opml";
    CDialogAnswer answer([&](wxFileDialog& dialog) {
        if (ToStdUtf8(dialog.GetPath()) != chosen)
        {
            dialog.SetPath(ToWx(chosen));
            return false;
        }
        dialog.EndModal(wxID_OK);
        return true;
    });

    CWxFileDialogPort port;
    FileDialogRequest request;
    request.open = false;
    request.fileName = CUtf8String(dir.Path().c_str()) + "/feeds";
    request.defaultExtension = "opml";
    CUtf8String path;
    EXPECT_EQ(port.DoModal(request, path), kFileDialogOk);
    EXPECT_EQ(std::string(path.GetString()), chosen);
}

} // namespace

// GTK's own libraries keep allocations for the life of the process; LeakSanitizer is told to
// overlook those libraries, never our code.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\n";
}

// The dialogs need a toolkit application; tests run inside one, with wx's log going to stderr so
// that no log window can wait for a click.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
        return 1;
    delete wxLog::SetActiveTarget(new wxLogStderr());
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
