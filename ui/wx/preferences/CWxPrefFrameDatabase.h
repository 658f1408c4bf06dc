#pragma once

// The Database page on the screen (PrefFrameDatabase): the engine plug-ins, the chosen one's
// description, and the user and password fields it takes.

#include "ui/wx/preferences/CWxPrefPage.h"

class CWxPrefFrameDatabase final : public CWxPrefPage
{
public:
    CWxPrefFrameDatabase(const CPrefPageInfo& info, PrefFrameDatabase& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void ShowEngine();

    PrefFrameDatabase& m_page;
};
