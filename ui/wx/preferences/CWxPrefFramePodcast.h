/*
 * Wraps the PrefFramePodcast page as a wx page window that fills its controls from the page's
 * settings and takes them back.
 */
#pragma once

// The Podcast page on the screen (PrefFramePodcast).

#include "ui/wx/preferences/CWxPrefPage.h"

class CWxPrefFramePodcast final : public CWxPrefPage
{
public:
    CWxPrefFramePodcast(const CPrefPageInfo& info, PrefFramePodcast& page)
        : CWxPrefPage(info, page), m_page(page)
    {
    }

private:
    void InitControls() override;
    void TakeControls() override;

    PrefFramePodcast& m_page;
};
