/*
 * Builds the preferences sheet in tree mode, with one page object for each entry of
 * CPreferences::GetPages. Each page is bound to its own section of the preferences and gets an
 * icon from the "pref202" strip. m_pages owns the pages, while the sheet holds only their
 * addresses. RunModal records the window in g_shown for GetShown while the sheet is open and
 * restores the previous value afterwards, so a nested sheet does not lose the outer one.
 */
#include "ui/wx/preferences/CPreferencesWindow.h"

#include "settings/StringTable.h"
#include "ui/wx/common/ProgramResources.h"
#include "ui/wx/common/WxText.h"
#include "ui/wx/preferences/CWxPrefFrameDatabase.h"
#include "ui/wx/preferences/CWxPrefFrameDownload.h"
#include "ui/wx/preferences/CWxPrefFrameGeneral.h"
#include "ui/wx/preferences/CWxPrefFramePersonal.h"
#include "ui/wx/preferences/CWxPrefFramePodcast.h"
#include "ui/wx/preferences/CWxPrefFrameProxy.h"
#include "ui/wx/preferences/CWxPrefFrameTorrent.h"

#include <memory>

namespace
{

CPreferencesWindow* g_shown = nullptr;

std::unique_ptr<CWxPrefPage> MakePage(CPreferences& preferences, const CPrefPageInfo& info)
{
    switch (info.kind)
    {
    case PrefPageKind::General:
        return std::make_unique<CWxPrefFrameGeneral>(info, preferences.General());
    case PrefPageKind::Download:
        return std::make_unique<CWxPrefFrameDownload>(info, preferences.Download());
    case PrefPageKind::Database:
        return std::make_unique<CWxPrefFrameDatabase>(info, preferences.Database());
    case PrefPageKind::Proxy:
        return std::make_unique<CWxPrefFrameProxy>(info, preferences.Proxy());
    case PrefPageKind::Podcast:
        return std::make_unique<CWxPrefFramePodcast>(info, preferences.Podcast());
    case PrefPageKind::Torrent:
        return std::make_unique<CWxPrefFrameTorrent>(info, *preferences.Torrent());
    case PrefPageKind::Personal:
        break;
    }
    // Personal, and any kind not listed above, both get the personal page.
    return std::make_unique<CWxPrefFramePersonal>(info, preferences.Personal());
}

} // namespace

CPreferencesWindow::CPreferencesWindow(CPreferences& preferences, int activePage, wxWindow* parent)
    : m_sheet(LoadWxString(kIdsPreferences))
{
    std::unique_ptr<wxImageList> images(CreateStripImageList("pref202"));
    for (const CPrefPageInfo& info : preferences.GetPages())
    {
        m_pages.push_back(MakePage(preferences, info));
        // The page goes into m_pages first and the sheet receives its address, so m_pages keeps
        // every page alive as long as the window.
        m_sheet.AddPage(m_pages.back().get());
        m_sheet.AssignPageIcon(m_pages.back().get(), *images, info.icon);
    }
    m_sheet.EnableTreeMode(/*treeMode=*/true, /*pageCaption=*/true, /*treeImages=*/true);
    m_sheet.SetActivePage(activePage);
    m_sheet.CreateSheet(parent);
}

CPreferencesWindow* CPreferencesWindow::GetShown()
{
    return g_shown;
}

bool CPreferencesWindow::RunModal()
{
    CPreferencesWindow* outer = g_shown;
    // The previous value is saved and restored around DoModal, so GetShown returns the innermost
    // open sheet and, once it closes, the one outside it.
    g_shown = this;
    const bool ok = m_sheet.DoModal(m_sheet.GetParent()) == wxID_OK;
    g_shown = outer;
    return ok;
}

bool CWxPreferencesSheet::Run(CPreferences& preferences, int activePage)
{
    // The window lives only for this call, so the sheet is built fresh and run each time.
    CPreferencesWindow window(preferences, activePage, m_parent);
    return window.RunModal();
}
