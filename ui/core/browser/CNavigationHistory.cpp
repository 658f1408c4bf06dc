/*
 * Back and forward only mark their target in m_step. Record then either settles that step by
 * moving m_current, or cuts the entries ahead of m_current and appends the page, dropping the
 * oldest entry past kMaxPages.
 */
#include "ui/core/browser/CNavigationHistory.h"

bool CNavigationHistory::CanGoBack() const
{
    return m_current > 0 && m_current < m_pages.size();
}

bool CNavigationHistory::CanGoForward() const
{
    return m_current + 1 < m_pages.size();
}

const CNavigationHistory::CPage* CNavigationHistory::StepBack()
{
    return CanGoBack() ? StepTo(m_current - 1) : nullptr;
}

const CNavigationHistory::CPage* CNavigationHistory::StepForward()
{
    return CanGoForward() ? StepTo(m_current + 1) : nullptr;
}

const CNavigationHistory::CPage* CNavigationHistory::StepTo(std::size_t index)
{
    m_step = index;
    return &m_pages[index];
}

void CNavigationHistory::CancelStep()
{
    m_step = kNoStep;
}

void CNavigationHistory::SetWrittenPage(const CPage& page)
{
    m_written = page;
}

void CNavigationHistory::Record(const CUtf8String& url)
{
    const std::size_t step = m_step;
    m_step = kNoStep;
    // A step completes only when the page recorded is the one it aimed at; any other address
    // becomes a new entry.
    if (step < m_pages.size() && m_pages[step].url.Equals(url))
    {
        m_current = step;
        return;
    }
    if (!m_pages.empty())
        m_pages.resize(m_current + 1);
    m_pages.push_back(CPage{url, url.Equals(m_written.url) ? m_written.html : CUtf8String()});
    if (m_pages.size() > kMaxPages)
        m_pages.erase(m_pages.begin());
    m_current = m_pages.size() - 1;
}
