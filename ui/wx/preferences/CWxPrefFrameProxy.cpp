/*
 * Copies the proxy host, port, user name, password and SOCKS5 flag between the page's
 * CProxySettings and the controls, in both directions. The port travels as text, and no checking
 * is done here. A control missing from the resources leaves its value untouched.
 */
#include "ui/wx/preferences/CWxPrefFrameProxy.h"

#include "ui/wx/preferences/PrefControls.h"

void CWxPrefFrameProxy::InitControls()
{
    const CProxySettings& values = m_page.GetControls();
    SetText(Control<wxTextCtrl>(PrefFrameProxy::kHostEdit), values.strHostname);
    SetText(Control<wxTextCtrl>(PrefFrameProxy::kPortEdit), values.strPort);
    SetText(Control<wxTextCtrl>(PrefFrameProxy::kUserEdit), values.strUsername);
    SetText(Control<wxTextCtrl>(PrefFrameProxy::kPasswordEdit), values.strPassword);
    SetCheck(Control<wxCheckBox>(PrefFrameProxy::kSocks5Check), values.bSock5);
}

void CWxPrefFrameProxy::TakeControls()
{
    CProxySettings& values = m_page.GetControls();
    TakeText(Control<wxTextCtrl>(PrefFrameProxy::kHostEdit), values.strHostname);
    TakeText(Control<wxTextCtrl>(PrefFrameProxy::kPortEdit), values.strPort);
    TakeText(Control<wxTextCtrl>(PrefFrameProxy::kUserEdit), values.strUsername);
    TakeText(Control<wxTextCtrl>(PrefFrameProxy::kPasswordEdit), values.strPassword);
    TakeCheck(Control<wxCheckBox>(PrefFrameProxy::kSocks5Check), values.bSock5);
}
