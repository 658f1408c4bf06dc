/*
 * Binds a PrefFrameDownload to its controls, with values going in through InitControls and out
 * through TakeControls, and enabling through UpdateControls.
 */
#pragma once

// The Download page on the screen (PrefFrameDownload).

#include "ui/wx/preferences/CWxPrefPage.h"

class CWxPrefFrameDownload final : public CWxPrefPage
{
public:
    CWxPrefFrameDownload(const CPrefPageInfo& info, PrefFrameDownload& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;
    void UpdateControls() override;

    PrefFrameDownload& m_page;
};
