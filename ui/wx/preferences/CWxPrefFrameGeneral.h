/*
 * Wraps the PrefFrameGeneral page as a wx page window, keeping a typed reference so its init, take
 * and update overrides reach that page's values.
 */
#pragma once

// The General page on the screen (PrefFrameGeneral).

#include "ui/wx/preferences/CWxPrefPage.h"

class CWxPrefFrameGeneral final : public CWxPrefPage
{
public:
    CWxPrefFrameGeneral(const CPrefPageInfo& info, PrefFrameGeneral& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;
    void UpdateControls() override;

    PrefFrameGeneral& m_page;
};
