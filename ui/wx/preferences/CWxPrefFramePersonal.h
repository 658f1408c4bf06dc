#pragma once

// The Personal page on the screen (PrefFramePersonal): the mail fields and the Password Manager.

#include "ui/wx/preferences/CWxPrefPage.h"

class wxListCtrl;

class CWxPrefFramePersonal final : public CWxPrefPage
{
public:
    CWxPrefFramePersonal(const CPrefPageInfo& info, PrefFramePersonal& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;
    void FillSites();
    void ShowLogin();
    void TakeLogin();

    PrefFramePersonal& m_page;
};
