/*
 * Wraps the PrefFrameProxy page as a wx page window holding a typed reference for reading and
 * writing its proxy settings.
 */
#pragma once

// The Proxy page on the screen (PrefFrameProxy).

#include "ui/wx/preferences/CWxPrefPage.h"

class CWxPrefFrameProxy final : public CWxPrefPage
{
public:
    CWxPrefFrameProxy(const CPrefPageInfo& info, PrefFrameProxy& page) : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;

    PrefFrameProxy& m_page;
};
