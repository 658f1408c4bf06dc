#pragma once

// The BitTorrent page on the screen (PrefFrameTorrent): four values set by spin buttons (their
// fields only show them) and the listen ports.

#include "ui/wx/preferences/CWxPrefPage.h"

class wxSpinButton;

class CWxPrefFrameTorrent final : public CWxPrefPage
{
public:
    CWxPrefFrameTorrent(const CPrefPageInfo& info, PrefFrameTorrent& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;
    void ShowSpunValues();
    // Binds a spin button to its setter of the page.
    void BindSpin(unsigned spin, int minimum, int maximum, void (PrefFrameTorrent::*set)(int));

    PrefFrameTorrent& m_page;
};
