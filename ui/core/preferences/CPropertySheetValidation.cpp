/*
 * Checks pages in sheet order for OK, and guards a page change against asking the same page twice.
 */
#include "ui/core/preferences/CPropertySheetValidation.h"

bool CPropertySheetValidation::TryOk(const ShowPage& showPage)
{
    for (std::size_t page = 0; page < m_pages.size(); ++page)
    {
        if (m_pages[page]->CanKillActive())
            continue;
        if (showPage)
            showPage(static_cast<int>(page));
        m_pages[page]->OnKillActive();
        return false;
    }
    return true;
}

bool CPropertySheetValidation::MayLeave(int page)
{
    if (m_asking || page < 0 || page >= static_cast<int>(m_pages.size()))
        return true;
    // m_asking lets a change asked while OnKillActive is still telling the user why pass without a
    // second ask.
    m_asking = true;
    const bool leaves = m_pages[static_cast<std::size_t>(page)]->OnKillActive();
    m_asking = false;
    return leaves;
}
