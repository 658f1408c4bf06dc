#pragma once

// Reads the outlines of an OPML document: the feed directories' documents and the files the user
// imports. Both come from strangers, so the reader trusts nothing in them: the XML layer reads no
// external entity or DTD and bounds entity expansion and memory; the reader bounds how deep
// outlines nest and how many it keeps, and hands out texts only (nothing in a document ever names
// a file of ours).
//
// Element names ("opml", "title", "outline") are compared ignoring case, attribute names exactly.
// Outlines are found at any depth, also below elements that are not outlines (such as "body");
// those elements themselves make no outline.

#include "foundation/text/CUtf8String.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

// One "outline" element with the attributes readers use, as the document gives them.
struct COpmlOutline
{
    CUtf8String text;
    CUtf8String title;
    CUtf8String description;
    CUtf8String type;
    CUtf8String url;
    CUtf8String xmlUrl;
    CUtf8String htmlUrl;
    // The outlines nested in this one, in document order.
    std::vector<COpmlOutline> children;
};

enum class OpmlReadResult
{
    Ok,
    NotParsed, // missing, not well-formed, or without a document element
    NotOpml,   // the document element is not "opml"
};

class COpmlOutlineReader
{
public:
    // Outline levels kept; deeper outlines are left out with everything below them. Directories
    // and subscription lists nest a few levels; a document nesting hundreds is built to hurt.
    static constexpr std::size_t kMaxDepth = 32;
    // Outlines kept in all; reading stops at the first one past it.
    static constexpr std::size_t kMaxOutlines = 20000;

    // Reads a file or a buffer, replacing what an earlier read gave; true when the result is Ok.
    bool ReadFile(const char* path);
    bool ReadMemory(std::string_view document);

    OpmlReadResult GetResult() const { return m_result; }
    // The text of the document's first "title" element, trimmed; empty without one.
    const CUtf8String& GetTitle() const { return m_title; }
    // The outermost outlines in document order.
    const std::vector<COpmlOutline>& GetOutlines() const { return m_outlines; }
    std::size_t GetOutlineCount() const { return m_count; }
    // Outlines past the bounds were left out.
    bool IsTruncated() const { return m_truncated; }

private:
    void Clear();
    void Read(const xercesc::DOMElement* root);

    OpmlReadResult m_result = OpmlReadResult::NotParsed;
    CUtf8String m_title;
    std::vector<COpmlOutline> m_outlines;
    std::size_t m_count = 0;
    bool m_truncated = false;
};

// Whether a URL taken from such a document may be fetched or subscribed: http, https or ftp. Any
// other scheme ("file", "javascript", none) would let a stranger's document point the program at
// the user's own files or at script.
bool IsWebUrl(const CUtf8String& url);
