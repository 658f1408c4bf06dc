/*
 * Runs the application. Before the toolkit starts, it parses the command line and claims the
 * single-instance channel, and a second start hands its request to the running instance. OnInit
 * then installs the message box and clipboard ports and picks the UI language. It builds the main
 * frame, wires recent files, drops and closing, hands over the start-up file and places the
 * window. Files from every source pass through OpenDocumentFile, which adds file paths to the
 * recent list and passes everything to the dispatcher. OnExit releases what OnInit set up, saves
 * the recent list and writes the preferences.
 */
#include "ui/wx/app/CQuenlarkApp.h"

#include "downloads/LibraryPlayerCheck.h"
#include "foundation/desktop/DesktopUtilities.h"
#include "foundation/files/CDiskFile.h"
#include "foundation/messaging/FrameMessages.h"
#include "foundation/text/Utf8Locale.h"
#include "platform/desktop/FileAssociations.h"
#include "platform/desktop/XdgDesktop.h"
#include "settings/CConfig.h"
#include "settings/CrashLeftovers.h"
#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/shell/CStartPlacement.h"
#include "ui/core/shell/CUiLanguage.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/frame/CMainFrame.h"
#include "ui/wx/shell/UiLanguageResources.h"

#include <wx/display.h>
#include <wx/init.h>

#include <memory>
#include <vector>

namespace
{

// The instance claimed before the toolkit started, and what this start was asked to do.
std::unique_ptr<CInstanceChannel>& ClaimedChannel()
{
    // These function-local statics are shared by the static ClaimInstance and Main and by the
    // application object, which the toolkit creates later.
    static std::unique_ptr<CInstanceChannel> channel;
    return channel;
}

CCommandLineInfo& StartCommand()
{
    static CCommandLineInfo command;
    return command;
}

AppExtensionFactory& ExtensionFactory()
{
    // It stays null unless Main sets it, which happens only after this start has claimed the
    // instance.
    static AppExtensionFactory factory = nullptr;
    return factory;
}

// The screens' work areas, the first screen first: what the desktop's panels leave visible.
std::vector<CWindowRect> WorkAreas()
{
    std::vector<CWindowRect> screens;
    // One entry per display, in display order; with no displays the vector is empty.
    for (unsigned n = 0; n < wxDisplay::GetCount(); ++n)
    {
        const wxRect area = wxDisplay(n).GetClientArea();
        screens.push_back(CWindowRect{area.x, area.y, area.width, area.height});
    }
    return screens;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CQuenlarkApp);

int CQuenlarkApp::Main(int argc, char** argv, AppExtensionFactory extension)
{
    // Before any thread exists: file names are UTF-8 whatever the environment's locale.
    UseUtf8CharacterType();
    // The arguments are read before the toolkit converts them, so a file name reaches the program
    // byte for byte whatever the locale.
    if (!ClaimInstance(argc, argv))
        return 0;
    ExtensionFactory() = extension;
    return wxEntry(argc, argv);
}

bool CQuenlarkApp::ClaimInstance(int argc, const char* const* argv)
{
    StartCommand() = CCommandLineInfo::Parse(argc, argv);
    auto channel = std::make_unique<CInstanceChannel>();
    // A second start whose command does not hand over runs the toolkit itself and keeps its
    // channel, like a first start.
    if (channel->Claim() == CInstanceChannel::Role::Second && StartCommand().HandsOver())
    {
        CInstanceRequest request;
        // Every command except FileOpen asks for a restore, so a plain second start brings the
        // running window forward.
        request.restore = StartCommand().GetCommand() != CCommandLineInfo::Command::FileOpen;
        request.path = StartCommand().GetFileName();
        // A hand-over that fails is not reported: this start ends quietly either way.
        CInstanceChannel::SendRequest(request);
        return false;
    }
    ClaimedChannel() = std::move(channel);
    return true;
}

CQuenlarkApp::CQuenlarkApp()
    : m_dispatcher([this](unsigned message, const CUtf8String& path) {
          if (m_frame != nullptr)
              m_frame->GetCore().GetRouter().Send(message, 0, 0, path);
      })
{
    InstallLibraryPlayerCheck();
    // Called only for its effect; the result is discarded.
    GetConfig();
}

CQuenlarkApp::~CQuenlarkApp() = default;

bool CQuenlarkApp::OnInit()
{
    // The ports are installed before anything else in OnInit, so the code that follows can already
    // show message boxes and use the clipboard.
    m_messageBoxInstallation = std::make_unique<CMessageBoxInstallation>(m_messageBoxes);
    m_clipboardInstallation = std::make_unique<CClipboardInstallation>(m_clipboard);
    m_clipboard.StartWatching();
    m_language = std::make_unique<CUiLanguage>(m_profile,
                                               CDiskFile(GetAppFolder().GetString(), "languages").GetPath());
    m_language->LoadBestLanguage();
    LoadLanguageResources(m_language->GetPackFolder());
    LoadProgramResources();
    if (ClaimedChannel())
        ClaimedChannel()->StartListening([this](const CInstanceRequest& request) {
            CallAfter([this, request]() { OnInstanceMessage(request); });
        });

    m_recentFiles.Load(m_profile);
    // This runs before the main frame is created.
    RemoveCrashLeftovers();
    m_frame = new CMainFrame();
    InstallLanguageMenu(*m_frame, m_frame->GetCore(), *m_language);
    // The extension sees every message from here on, the pending file's included.
    if (ExtensionFactory() != nullptr)
        m_extension = ExtensionFactory()(*m_frame);
    m_messageBoxes.SetParent(m_frame);
    m_frame->SetRecentFiles(m_recentFiles.GetEntries());
    m_frame->SetRecentFileHandler([this](const CUtf8String& path) { OpenDocumentFile(path); });
    m_frame->SetDropHandler([this](const std::vector<CUtf8String>& paths) {
        for (const CUtf8String& path : paths)
            OpenDocumentFile(path);
    });
    // After the frame closes, m_frame is null: OpenDocumentFile and OnInstanceMessage then leave
    // the frame alone.
    m_frame->SetClosedHandler([this](const CShutdownReport& report) {
        if (m_extension)
            m_extension->OnFrameClosed(report);
        m_messageBoxes.SetParent(nullptr);
        m_frame = nullptr;
    });
    RegisterShellFileTypesEx();
    // The file is handed over before the window is shown; the dispatcher holds it until SetReady.
    if (StartCommand().GetCommand() == CCommandLineInfo::Command::FileOpen)
        OpenDocumentFile(StartCommand().GetFileName());

    PlaceMainWindow();
    m_frame->GetWindowPort().SetTitle("Quenlark");
    m_frame->Update();
    // SetReady comes first, so DispatchOpenFile can pass on a file held from earlier, the start-up
    // file included.
    m_dispatcher.SetReady();
    m_dispatcher.DispatchOpenFile();
    return true;
}

void CQuenlarkApp::PlaceMainWindow()
{
    const CConfig* config = GetConfig();
    CWindowRect stored;
    int startupMode = 0;
    if (config != nullptr)
    {
        // With no preferences, a default rectangle and startup mode 0 go to Choose.
        config->GetWindowRect(stored);
        startupMode = config->GetGeneralSettings().nStartupMode;
    }
    const CStartPlacement placement = CStartPlacement::Choose(stored, startupMode, WorkAreas());
    if (placement.placed)
        m_frame->GetWindowPort().SetNormalRect(placement.rect);
    m_frame->Show();
    // The window is minimised only after Show, so it exists on screen before it is minimised.
    if (placement.minimised)
        m_frame->GetWindowPort().Minimize();
}

void CQuenlarkApp::RemoveCrashLeftovers()
{
    if (CConfig* config = GetConfig())
        ::RemoveCrashLeftovers(*config);
}

void CQuenlarkApp::RegisterShellFileTypesEx()
{
    ::RegisterShellFileTypesEx(GetProgramFilePath(), /*compat=*/true, /*registerTypes=*/true);
}

void CQuenlarkApp::OpenDocumentFile(const CUtf8String& path)
{
    // Only a real file path joins the recent list; any other path still goes on to the dispatcher.
    if (CDiskFile::IsFilePath(path.GetString()))
    {
        m_recentFiles.Add(path);
        if (m_frame != nullptr)
            m_frame->SetRecentFiles(m_recentFiles.GetEntries());
    }
    m_dispatcher.OpenDocumentFile(path);
}

void CQuenlarkApp::OnInstanceMessage(const CInstanceRequest& request)
{
    // Requests that arrive after the main window has closed are ignored.
    if (m_frame == nullptr)
        return;
    if (!request.restore)
    {
        // Routed like a file named at start-up, not to an empty document.
        OpenDocumentFile(request.path);
        return;
    }
    // As any restore: out of the tray too, when the window sits there.
    m_frame->GetCore().GetRouter().Send(FrameMessages::WM_APP_RESTORE_WINDOW);
    m_frame->Raise();
}

int CQuenlarkApp::OnExit()
{
    // The extension is released first, while everything it might use still exists.
    m_extension.reset();
    if (ClaimedChannel())
        ClaimedChannel()->StopListening();
    m_recentFiles.Save(m_profile);
    m_messageBoxInstallation.reset();
    m_clipboard.StopWatching();
    m_clipboardInstallation.reset();
    m_language.reset();
    // Writes "auth.xml" and then "config.xml".
    DeleteConfig();
    // The instance channel is released only after the preferences have been written.
    ClaimedChannel().reset();
    return wxApp::OnExit();
}
