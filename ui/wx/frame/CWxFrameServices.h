#pragma once

// The main window's dialogs and windows as the services of its frame (CFrameServices), each made
// once over the main window (the forward-mail dialog over the browser pane), and the credential
// prompt the web log-in asks through, installed process-wide while the window lives.

#include "ui/core/common/CPortInstallation.h"
#include "ui/core/frame/CFrameServices.h"
#include "web/ICredentialPromptPort.h"

#include <memory>

class CCredentialPromptRelay;
class CFrameSubscriptions;
class CMainFrameCore;
class CWebBrowserFrame;
class CWxDirectoryDialog;
class CWxDownloadWindows;
class CWxFileDialogPort;
class CWxForwardMailDialog;
class CWxOpmlDialogs;
class CWxPreferencesSheet;
class CWxSearchDialog;
class CWxSubscriptionDialogs;
class CWxUserPassDialog;
class wxWindow;

class CWxFrameServices
{
public:
    CWxFrameServices(wxWindow& window, CWebBrowserFrame& browser, CMainFrameCore& frame);
    // Closes first when that has not happened yet.
    ~CWxFrameServices();
    CWxFrameServices(const CWxFrameServices&) = delete;
    CWxFrameServices& operator=(const CWxFrameServices&) = delete;

    const CFrameServices& GetServices() const { return m_services; }

    // The window starts to close: the credential prompt is taken back, and one still waiting
    // answers "cancelled" without using the frame's router again.
    void Close();

private:
    using CCredentialPromptInstallation =
        CPortInstallation<ICredentialPromptPort, SetCredentialPromptPort, GetCredentialPromptPort>;

    std::unique_ptr<CWxFileDialogPort> m_fileDialog;
    std::unique_ptr<CFrameSubscriptions> m_subscriptions;
    std::unique_ptr<CWxSubscriptionDialogs> m_subscriptionDialogs;
    std::unique_ptr<CWxOpmlDialogs> m_opmlDialogs;
    std::unique_ptr<CWxSearchDialog> m_searchDialog;
    std::unique_ptr<CWxDirectoryDialog> m_directoryDialog;
    std::unique_ptr<CWxForwardMailDialog> m_forwardMailDialog;
    std::unique_ptr<CWxPreferencesSheet> m_preferencesSheet;
    std::unique_ptr<CWxDownloadWindows> m_downloadWindows;
    std::unique_ptr<CWxUserPassDialog> m_userPassDialog;
    std::unique_ptr<CCredentialPromptRelay> m_credentialPrompt;
    std::unique_ptr<CCredentialPromptInstallation> m_credentialPromptInstallation;
    CFrameServices m_services;
};
