#pragma once

// Markup handler that collects the anchor addresses of a web page, resolved against the page's URL
// and any base address the page declares, into a sorted set of distinct links.
//
// Pages come from strangers, so the work is bounded: at most kMaxLinks links of at most
// kMaxLinkLength bytes are kept, and a link (or base address) is kept only when it resolves to an
// absolute http or https URL, or to one of the page's own scheme. A page can thus never steer the
// program to a local file or another protocol, nor make it guess a host from a relative path.

#include "foundation/markup/CMarkupHandler.h"
#include "foundation/text/CUtf8String.h"
#include "foundation/text/UrlText.h"

#include <cstddef>
#include <set>

class CBaseHrefSink : public CMarkupHandler
{
public:
    using LinkSet = std::set<CUtf8String, CUtf8StringLess>;

    static constexpr std::size_t kMaxLinks = 2000;
    static constexpr unsigned kMaxLinkLength = 8192;

    CBaseHrefSink() = default;
    ~CBaseHrefSink() override = default;

    void OnBeginDocument(CMarkupParser* parser, bool* cancel) override;
    void OnStartTag(const CUtf8String& tagName, CMarkupParser* parser, bool* cancel) override;

    // Derives the base directory and the site root from the page URL; a URL without "://" (after
    // its first character) leaves no base directory.
    void SetPageUrl(const CUtf8String& url);

    const LinkSet& GetLinks() const { return m_links; }
    const CUtf8String& GetBaseDirectory() const { return m_baseDirectory; }
    const CUtf8String& GetSiteRoot() const { return m_siteRoot; }

    // The address of `href` as seen from this page: absolute addresses as they stand, "//host"
    // with the page's scheme, "/path" below the site root, anything else below the base directory.
    // False when the result would not be an allowed absolute URL (see above) or is too long.
    bool ResolveLink(const CUtf8String& href, CUtf8String& out) const;

private:
    bool IsAllowedScheme(const CUtf8String& scheme) const;

    LinkSet m_links;
    CUtf8String m_baseDirectory;
    CUtf8String m_siteRoot;
    CUtf8String m_pageScheme; // lower-case; empty without a page URL
    bool m_collecting = false;
};
