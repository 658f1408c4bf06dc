#pragma once

// Feed texts on their way into a page the program writes: a feed is a stranger's document, so its
// plain texts are escaped, its links are kept only when they lead somewhere harmless, and its HTML
// is rebuilt tag by tag with nothing that runs or that talks to the program.

#include "foundation/text/CUtf8String.h"

// &, <, >, " and ' as character references: the text shows as it is, in an element or an
// attribute value.
CUtf8String EscapeHtml(const CUtf8String& text);

// Whether a URL (as the browser reads it: character references decoded, white space and control
// characters ignored, any case) uses a scheme that runs script or commands the program ("app:",
// "javascript:", "vbscript:") or, where `navigable`, makes a page of its own ("data:") or opens a
// local file ("file:": a feed has no business on the reader's disk).
bool IsDangerousUrl(const CUtf8String& decodedUrl, bool navigable);

// A feed's link for an href: the link itself, or empty when it is dangerous.
CUtf8String SafeLink(const CUtf8String& url);

// A link the program itself put together for a page, which may lead to a local copy it keeps
// ("file:"): empty only when it would run script or make a page of its own.
CUtf8String SafeProgramLink(const CUtf8String& url);

// A feed's HTML with its markup kept as far as it is inert: comments, declarations, scripts and
// style sheets (with their contents), frames, objects, embeds, forms and their controls, base,
// meta and title elements are dropped (the text inside stays); every other tag is written anew
// with its attributes quoted and escaped, without event handlers ("on..."), pings, and any
// attribute with a dangerous URL (in a list of values, anywhere in it); SVG and MathML elements
// keep their "/>"; a "<" that starts no tag and every ">" become text. Linear in the text.
// A relative link is taken against `baseUrl` (the item's address), as it would otherwise lead from
// the written page's local address to a local file; without a base (or one that is not on the web)
// it is dropped. Animations of a link's address go.
CUtf8String SanitizeFeedHtml(const CUtf8String& html, const CUtf8String& baseUrl = CUtf8String());
