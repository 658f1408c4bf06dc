/*
 * Owns one adapter for each of the frame's dialogs and windows, built over the main window (the
 * forward-mail dialog over the browser pane). It publishes non-owning pointers to them in the
 * CFrameServices table the frame core reads. The credential prompt relay sits between the frame's
 * router and the user/password dialog and is installed process-wide through CPortInstallation.
 * Close takes both back.
 */
#include "ui/wx/frame/CWxFrameServices.h"

#include "ui/core/frame/CMainFrameCore.h"
#include "ui/core/preferences/CCredentialPromptRelay.h"
#include "ui/core/subscriptions/CFrameSubscriptions.h"
#include "ui/wx/browser/CWebBrowserFrame.h"
#include "ui/wx/browser/CWxForwardMailDialog.h"
#include "ui/wx/common/CWxFileDialogPort.h"
#include "ui/wx/directory/CWxDirectoryDialog.h"
#include "ui/wx/downloads/CWxDownloadWindows.h"
#include "ui/wx/opml/CWxOpmlDialogs.h"
#include "ui/wx/preferences/CPreferencesWindow.h"
#include "ui/wx/preferences/CPromptUserPassDlg.h"
#include "ui/wx/search/CWxSearchDialog.h"
#include "ui/wx/subscriptions/CWxSubscriptionDialogs.h"

// The relay is built from m_userPassDialog and the installation from the relay. This works only
// because the members are declared, and so initialised, in that order; reordering them in the
// header would dereference an empty pointer.
CWxFrameServices::CWxFrameServices(wxWindow& window, CWebBrowserFrame& browser, CMainFrameCore& frame)
    : m_fileDialog(std::make_unique<CWxFileDialogPort>()),
      m_subscriptions(std::make_unique<CFrameSubscriptions>(frame)),
      m_subscriptionDialogs(std::make_unique<CWxSubscriptionDialogs>(&window, &browser.GetHistory())),
      m_opmlDialogs(std::make_unique<CWxOpmlDialogs>(&window)),
      m_searchDialog(std::make_unique<CWxSearchDialog>(&window)),
      m_directoryDialog(std::make_unique<CWxDirectoryDialog>(&window)),
      m_forwardMailDialog(std::make_unique<CWxForwardMailDialog>(&browser)),
      m_preferencesSheet(std::make_unique<CWxPreferencesSheet>(&window)),
      m_downloadWindows(std::make_unique<CWxDownloadWindows>(&window)),
      m_userPassDialog(std::make_unique<CWxUserPassDialog>(&window)),
      m_credentialPrompt(std::make_unique<CCredentialPromptRelay>(frame.GetRouter(), *m_userPassDialog)),
      m_credentialPromptInstallation(std::make_unique<CCredentialPromptInstallation>(*m_credentialPrompt))
{
    // The user/password dialog and the relay are not in the table; they are reached only through
    // the installed port.
    m_services.fileDialog = m_fileDialog.get();
    m_services.subscriptions = m_subscriptions.get();
    m_services.subscriptionDialogs = m_subscriptionDialogs.get();
    m_services.opmlDialogs = m_opmlDialogs.get();
    m_services.searchDialog = m_searchDialog.get();
    m_services.directoryDialog = m_directoryDialog.get();
    m_services.forwardMailDialog = m_forwardMailDialog.get();
    m_services.preferencesSheet = m_preferencesSheet.get();
    m_services.downloadWindows = m_downloadWindows.get();
}

CWxFrameServices::~CWxFrameServices()
{
    // Detaching here covers a services object destroyed without an earlier Close.
    Close();
}

void CWxFrameServices::Close()
{
    // The relay is detached before the installation is dropped. A prompt still waiting then
    // answers without the frame's router, and the relay stays alive until it is uninstalled.
    m_credentialPrompt->Detach();
    m_credentialPromptInstallation.reset();
}
