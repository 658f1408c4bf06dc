#include "ui/wx/CWxBrowserPane.h"

#include "ui/wx/WxText.h"

#include <wx/sizer.h>

CWxBrowserPane::CWxBrowserPane(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    m_view = wxWebView::New(this, wxID_ANY, "about:blank");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view != nullptr)
    {
        sizer->Add(m_view, 1, wxEXPAND);
        m_view->EnableContextMenu(false);
        m_view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            ++m_loadedCount;
            m_lastLoaded = event.GetURL();
            event.Skip();
        });
    }
    SetSizer(sizer);
}

void CWxBrowserPane::Navigate(const CUtf8String& url)
{
    if (m_view == nullptr)
        return;
    m_address = url;
    m_view->LoadURL(ToWx(url));
}

bool CWxBrowserPane::WriteHtml(const CUtf8String& html)
{
    if (m_view == nullptr)
        return false;
    m_view->SetPage(ToWx(html), "about:blank");
    return true;
}

void CWxBrowserPane::SetAddressText(const CUtf8String& text)
{
    m_address = text;
}

CUtf8String CWxBrowserPane::GetAddressText() const
{
    return m_address;
}

CUtf8String CWxBrowserPane::GetCurrentUrl() const
{
    return m_view != nullptr ? ToUtf8(m_view->GetCurrentURL()) : CUtf8String();
}

CUtf8String CWxBrowserPane::GetPageTitle() const
{
    return m_view != nullptr ? ToUtf8(m_view->GetCurrentTitle()) : CUtf8String();
}

bool CWxBrowserPane::GetPageSource(CUtf8String& out) const
{
    out.Empty();
    if (m_view == nullptr)
        return false;
    out = ToUtf8(m_view->GetPageSource());
    return true;
}

bool CWxBrowserPane::IsBusy() const
{
    return m_view != nullptr && m_view->IsBusy();
}

// The web view answers these questions only by running a nested event loop, which must never
// happen inside the menus' and tool bars' state updates: the commands are offered while a view
// exists, and a command the page cannot take does nothing.
bool CWxBrowserPane::CanCut() const
{
    return m_view != nullptr;
}

bool CWxBrowserPane::CanCopy() const
{
    return m_view != nullptr;
}

bool CWxBrowserPane::CanPaste() const
{
    return m_view != nullptr;
}

void CWxBrowserPane::Cut()
{
    if (m_view != nullptr)
        m_view->Cut();
}

void CWxBrowserPane::Copy()
{
    if (m_view != nullptr)
        m_view->Copy();
}

void CWxBrowserPane::Paste()
{
    if (m_view != nullptr)
        m_view->Paste();
}
