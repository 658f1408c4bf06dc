#pragma once

// The application object: makes sure one instance runs, places the main window where it was
// closed (as CStartPlacement decides), keeps the recent-file list and routes files it is given (on
// the command line, dropped on the window, or handed over by a second start) to the main window by
// their extension.

#include "foundation/desktop/Clipboard.h"
#include "foundation/desktop/IMessageBoxPort.h"
#include "foundation/system/CComInitGuard.h"
#include "foundation/xml/CXercesPlatformGuard.h"
#include "platform/desktop/CInstanceChannel.h"
#include "ui/core/common/CPortInstallation.h"
#include "ui/core/shell/CAppProfile.h"
#include "ui/core/shell/CCommandLineInfo.h"
#include "ui/core/shell/CRecentFileList.h"
#include "ui/core/shell/OpenFileRouting.h"
#include "ui/wx/app/IAppExtension.h"
#include "ui/wx/common/CWxClipboardPort.h"
#include "ui/wx/common/CWxMessageBoxPort.h"

#include <wx/app.h>

#include <memory>

class CMainFrame;
class CUiLanguage;

class CQuenlarkApp final : public wxApp
{
public:
    // Before the toolkit starts: claims the instance. A second start hands its file (or a restore)
    // to the running instance and gives false: the process then ends with status 0.
    static bool ClaimInstance(int argc, const char* const* argv);
    // The program's main: claims the instance and runs the toolkit; `extension` (may be null) is
    // made once the main window exists.
    static int Main(int argc, char** argv, AppExtensionFactory extension);

    // Creates the preferences, so they are loaded before any window exists.
    CQuenlarkApp();
    ~CQuenlarkApp() override;

    bool OnInit() override;
    int OnExit() override;

    // A file to open: it joins the recent-file list and goes to the main window by its extension
    // (kept until the window is shown).
    void OpenDocumentFile(const CUtf8String& path);
    CMainFrame* GetMainFrame() const { return m_frame; }

private:
    // A second start asked for the window, or handed a file over.
    void OnInstanceMessage(const CInstanceRequest& request);
    void PlaceMainWindow();
    // Where what a crash left in the data folder (compaction and save temporaries, stale fetches)
    // is removed, before any list database is opened.
    void RemoveCrashLeftovers();
    // Where the ".opml" document type and the shell's open command are registered with the desktop.
    void RegisterShellFileTypesEx();

    CComInitGuard m_com;
    CXercesPlatformGuard m_xml;
    COpenFileDispatcher m_dispatcher;
    CAppProfile m_profile;
    CRecentFileList m_recentFiles;
    using CMessageBoxInstallation = CPortInstallation<IMessageBoxPort, SetMessageBoxPort, GetMessageBoxPort>;
    using CClipboardInstallation = CPortInstallation<IClipboardPort, InstallClipboardPort, GetClipboardPort>;

    // Message boxes and the clipboard serve the whole run, before the main window exists and after
    // it has gone too (code below the window layer reaches them without a frame).
    CWxMessageBoxPort m_messageBoxes;
    CWxClipboardPort m_clipboard;
    std::unique_ptr<CMessageBoxInstallation> m_messageBoxInstallation;
    std::unique_ptr<CClipboardInstallation> m_clipboardInstallation;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<IAppExtension> m_extension;
    // Chosen before the windows are built, so that they come from its pack.
    std::unique_ptr<CUiLanguage> m_language;
};

wxDECLARE_APP(CQuenlarkApp);
