#pragma once

// Classifies one downloaded file, once, at construction: a feed (RSS, RSS 1.0/RDF or Atom), an
// OPML outline, a redirect note naming a new location, an HTML page, or something unknown. A file
// that cannot be parsed or opened falls through to the next test; the worst outcome is unknown.
//
// Redirect note: document element "redirect" whose first child is an element "newLocation" (names
// compared ignoring case) holding the new URL as its text.

#include "foundation/files/CDiskFile.h"
#include "foundation/text/CUtf8String.h"

#include <cstdint>

class CDocumentProbe
{
public:
    static constexpr std::uint16_t kKindHtml = 1;
    static constexpr std::uint16_t kKindUnknown = 2;
    static constexpr std::uint16_t kKindRss = 3; // every feed format the feed parser reads
    static constexpr std::uint16_t kKindOpml = 4;
    static constexpr std::uint16_t kKindRedirect = 5;

    CDocumentProbe(const CDiskFile& file, const CUtf8String& sourceUrl);
    virtual ~CDocumentProbe() = default;

    virtual bool IsHtml() const { return m_kind == kKindHtml; }
    virtual bool IsUnknown() const { return m_kind == kKindUnknown; }
    virtual bool IsRss() const { return m_kind == kKindRss; }
    virtual bool IsOpml() const { return m_kind == kKindOpml; }
    virtual bool IsRedirect() const { return m_kind == kKindRedirect; }

    std::uint16_t GetKind() const { return m_kind; }
    // The source URL, or the new location of a redirect note.
    const CUtf8String& GetLocation() const { return m_location; }

private:
    void ClassifyXml(const CUtf8String& path);
    void ClassifyText(const CUtf8String& path);

    std::uint16_t m_kind = 0;
    CUtf8String m_location;
};
