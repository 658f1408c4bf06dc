#pragma once

// The Personal page of the Preferences sheet: the sender's name and address and the SMTP server of
// forwarded pages, and the Password Manager of the stored site log-ins.
//
// The Password Manager edits a copy of the stored log-ins. They change only when the sheet ends
// with OK, and then only through the credential store: a Cancel keeps every change (a deleted
// site, a new password) out of the store and so out of "auth.xml".

#include "settings/CConfig.h"
#include "ui/core/preferences/CPrefPage.h"

#include <vector>

class PrefFramePersonal final : public CPrefPage
{
public:
    static constexpr unsigned kEmailEdit = 1120;
    static constexpr unsigned kSmtpEdit = 1121;
    static constexpr unsigned kNameEdit = 1123;
    static constexpr unsigned kSiteList = 1124;
    static constexpr unsigned kLoginEdit = 1126;
    static constexpr unsigned kPasswordEdit = 1127;
    static constexpr unsigned kRetypeEdit = 1128;

    struct Controls
    {
        CPersonalSettings personal;
        CUtf8String login;
        CUtf8String password;
        CUtf8String retype;
    };

    PrefFramePersonal(const CPersonalSettings& settings, const CSiteCredentialList& credentials);

    Controls& GetControls() { return m_controls; }
    const Controls& GetControls() const { return m_controls; }

    // The sites of the Password Manager, in the store's order, as edited so far.
    const std::vector<CSiteCredential>& GetSites() const { return m_sites; }
    int GetSelectedSite() const { return m_selected; }

    // A row was chosen (-1 for none): the three fields show its user and password, or are emptied.
    void SelectSite(int row);
    // Backspace or Delete on the list: the chosen site goes and the one after it (else the new
    // last one) is chosen. False when no site was chosen.
    bool DeleteSelectedSite();
    // The login field was left: a changed user name is taken for the chosen site.
    void LoginFieldLeft();
    // The retype field was left: a new password typed the same in both fields is taken for the
    // chosen site; otherwise both fields show the site's password again.
    void RetypeFieldLeft();

    CPersonalSettings GetSettings() const { return m_controls.personal; }
    // Puts the Password Manager's changes into the store: removed sites are removed, changed ones
    // updated. Sites the store gained meanwhile (a log-in while the sheet was open) stay.
    void ApplyCredentials(CSiteCredentialList& credentials) const;

private:
    CSiteCredential* Selected();

    Controls m_controls;
    std::vector<CSiteCredential> m_original;
    std::vector<CSiteCredential> m_sites;
    int m_selected = -1;
};
