#include "ui/core/browser/CNavigationPolicy.h"

#include <cstring>
#include <strings.h>

namespace
{

constexpr const char* kAppScheme = "app:";
// A page name of its own for each written page: WebKit takes a change of fragment alone for a move
// within the shown page and never finishes it as a load.
constexpr const char* kProgramPageMark = "quenlark-page-";

// Schemes are ASCII: a byte-wise comparison without case is the whole rule.
bool HasScheme(const CUtf8String& url, const char* scheme)
{
    return strncasecmp(url.GetString(), scheme, std::strlen(scheme)) == 0;
}

} // namespace

CUtf8String CNavigationPolicy::NewProgramPageUrl(const CUtf8String& folder)
{
    m_programPageBase = "file://" + folder + "/" + kProgramPageMark;
    return m_programPageBase + static_cast<long>(++m_pagesWritten);
}

bool CNavigationPolicy::IsProgramPage(const CUtf8String& url) const
{
    return !m_programPageBase.IsEmpty() && url.StartsWith(m_programPageBase);
}

CNavigationPolicy::CNavigating CNavigationPolicy::OnNavigating(const CUtf8String& url, bool mainFrame)
{
    CNavigating decision;
    const bool own = mainFrame && m_ownNavigationPending;
    if (mainFrame)
        m_ownNavigationPending = false;
    if (HasScheme(url, kAppScheme))
    {
        // Never a load; a command only from the main frame of a page the program wrote.
        decision.veto = true;
        decision.runCommand = m_programPageShown && mainFrame;
        if (decision.runCommand)
            decision.command = CUtf8String(url.GetString(), std::strlen(kAppScheme),
                                           url.GetLength() - static_cast<unsigned>(std::strlen(kAppScheme)));
        return decision;
    }
    if (HasScheme(url, "javascript:"))
    {
        decision.veto = true;
        return decision;
    }
    if (HasScheme(url, "file:") && !own && !IsProgramPage(url) && !(m_programPageShown && mainFrame))
    {
        decision.veto = true;
        return decision;
    }
    // Leaving for a program page turns scripts off before it arrives; they come back on only once
    // a web page has replaced it (OnNavigated), so a program page never runs with them on.
    decision.scriptsOff = mainFrame && IsProgramPage(url);
    return decision;
}

bool CNavigationPolicy::OnNavigated(const CUtf8String& url)
{
    m_ownNavigationPending = false;
    m_programPageShown = IsProgramPage(url);
    return !m_programPageShown;
}

bool CNavigationPolicy::OpensInPane(const CUtf8String& url)
{
    return HasScheme(url, "http:") || HasScheme(url, "https:");
}
