/*
 * Holds the personal settings and a working copy of the stored site log-ins. m_original is the
 * snapshot taken at construction; m_sites is the list edited through SelectSite,
 * DeleteSelectedSite and the two field-left handlers. ApplyCredentials compares the two lists and
 * sends the store only the removals and the changed users or passwords. m_selected indexes
 * m_sites, with -1 for none.
 */
#include "ui/core/preferences/PrefFramePersonal.h"

#include <algorithm>

#include <list>

PrefFramePersonal::PrefFramePersonal(const CPersonalSettings& settings,
                                     const CSiteCredentialList& credentials)
{
    m_controls.personal = settings;
    std::list<CSiteCredential> stored;
    credentials.GetSiteCredentials(stored);
    // The snapshot is taken once, so later comparisons see the store as it was when the page
    // opened.
    m_original.assign(stored.begin(), stored.end());
    m_sites = m_original;
}

CSiteCredential* PrefFramePersonal::Selected()
{
    return m_selected >= 0 && m_selected < static_cast<int>(m_sites.size())
               ? &m_sites[static_cast<std::size_t>(m_selected)]
               : nullptr;
}

void PrefFramePersonal::SelectSite(int row)
{
    // Any row out of range, including -1, clears both the selection and the three fields.
    m_selected = row >= 0 && row < static_cast<int>(m_sites.size()) ? row : -1;
    m_controls.login.Empty();
    m_controls.password.Empty();
    m_controls.retype.Empty();
    if (const CSiteCredential* site = Selected())
    {
        m_controls.login = site->user;
        m_controls.password = site->auth;
        m_controls.retype = site->auth;
    }
}

bool PrefFramePersonal::DeleteSelectedSite()
{
    if (Selected() == nullptr)
        return false;
    m_sites.erase(m_sites.begin() + m_selected);
    // The next site takes the deleted one's place (the last when the last went), so Delete can be
    // pressed again.
    const int remaining = static_cast<int>(m_sites.size());
    // With rows 0 to 3, deleting row 3 leaves three rows and selects row 2; deleting row 1 selects
    // the former row 2, which is now row 1.
    SelectSite(remaining == 0 ? -1 : std::min(m_selected, remaining - 1));
    return true;
}

void PrefFramePersonal::LoginFieldLeft()
{
    CSiteCredential* site = Selected();
    if (site != nullptr && !m_controls.login.Equals(site->user))
        site->user = m_controls.login;
}

void PrefFramePersonal::RetypeFieldLeft()
{
    CSiteCredential* site = Selected();
    if (site == nullptr)
        return;
    // A mismatch, or an unchanged password, refills both fields from the site, so typed text that
    // was not taken does not stay on screen.
    if (m_controls.password.Equals(m_controls.retype) && !m_controls.password.Equals(site->auth))
    {
        site->auth = m_controls.password;
        return;
    }
    m_controls.password = site->auth;
    m_controls.retype = site->auth;
}

void PrefFramePersonal::ApplyCredentials(CSiteCredentialList& credentials) const
{
    for (const CSiteCredential& before : m_original)
    {
        const CSiteCredential* now = nullptr;
        for (const CSiteCredential& site : m_sites)
        {
            // Sites are matched by URL ignoring case; a stored site with no match in the edited
            // list was deleted.
            if (site.url.EqualsNoCase(before.url))
                now = &site;
        }
        if (now == nullptr)
            credentials.RemoveSiteCredential(before.url.GetString());
        else if (!now->user.Equals(before.user) || !now->auth.Equals(before.auth))
            credentials.UpdateSiteCredential(now->url.GetString(), now->user.GetString(),
                                             now->auth.GetString());
    }
}
