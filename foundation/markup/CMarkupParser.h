#pragma once

// A forgiving, event-driven scanner for HTML-like markup. It walks a byte buffer (or a read-only
// mapping of a file) once and reports document begin and end, start tags with their attributes,
// end tags, text runs and comments to a CMarkupHandler. It never builds a tree and never fails:
// whatever is not recognised as a tag or a comment is text. Every read is bounded by the buffer
// length, so a mapped file needs no terminating NUL.

#include "foundation/text/CUtf8String.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

class CDiskFile;
class CMarkupHandler;

// Byte-wise order of names; transparent so that a lookup by a bare text needs no copy.
struct CMarkupNameLess
{
    using is_transparent = void;
    bool operator()(const CUtf8String& a, const CUtf8String& b) const
    {
        return std::strcmp(a.GetString(), b.GetString()) < 0;
    }
    bool operator()(const CUtf8String& a, const char* b) const { return std::strcmp(a.GetString(), b) < 0; }
    bool operator()(const char* a, const CUtf8String& b) const { return std::strcmp(a, b.GetString()) < 0; }
};

// Attributes of the last start tag, ordered by name. Names that carried a value are lower-case;
// a bare name (no "=") keeps its case and has an empty value.
class CMarkupAttributeMap
{
public:
    using Map = std::map<CUtf8String, CUtf8String, CMarkupNameLess>;

    virtual ~CMarkupAttributeMap() = default;

    // The value of an attribute, null when the tag has none of that name.
    const CUtf8String* Find(const char* name) const;
    bool Lookup(const char* name, CUtf8String& value) const;
    bool Contains(const char* name) const { return Find(name) != nullptr; }
    // A later attribute of the same name replaces the earlier value.
    void Set(const CUtf8String& name, const CUtf8String& value);
    void Clear() { m_map.clear(); }
    std::size_t GetCount() const { return m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }
    Map::const_iterator begin() const { return m_map.begin(); }
    Map::const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

class CMarkupParser
{
public:
    // Event bits of the mask.
    static constexpr int kEventDocument = 1;
    static constexpr int kEventStartTag = 2;
    static constexpr int kEventEndTag = 4;
    static constexpr int kEventText = 8;
    static constexpr int kEventComment = 16;
    static constexpr int kEventReserved = 32;
    static constexpr int kAllEvents = 63;

    CMarkupParser();
    virtual ~CMarkupParser();
    CMarkupParser(const CMarkupParser&) = delete;
    CMarkupParser& operator=(const CMarkupParser&) = delete;

    // Maps the file read-only, scans it and closes the file; returns the result of the close. A file
    // that cannot be mapped (missing or empty) produces no events at all.
    virtual bool ParseFile(CDiskFile& file);
    // Scans `length` bytes (a NUL byte also ends the scan); nothing for a null buffer.
    virtual void ParseBuffer(const char* buffer, int length);

    // Deletes the current handler and takes ownership of the new one (null: no events).
    void SetHandler(CMarkupHandler* handler);
    CMarkupHandler* GetHandler() const { return m_handler.get(); }

    const CMarkupAttributeMap& GetAttributes() const { return m_attributes; }
    // Name of the last tag read, case as written.
    const CUtf8String& GetTagName() const { return m_tagName; }
    // Text of the last tag behind its name and the white space after it, through the closing ">".
    const CUtf8String& GetRawAttributeText() const { return m_rawAttributes; }

    // False unless `bit` is a single event bit and a handler is set.
    bool IsEventEnabled(int bit) const;
    void SetEventMask(int mask) { m_eventMask = mask; }
    int GetEventMask() const { return m_eventMask; }
    // Character references in text are decoded only when this is on (off by default).
    void SetEntityDecoding(bool on) { m_decodeEntities = on; }
    bool GetEntityDecoding() const { return m_decodeEntities; }
    int GetPosition() const { return m_position; }

    // Decodes the character reference at `p` (which points at "&") into UTF-8; returns the bytes
    // consumed, 0 when nothing matched. Never reads at or past `end`.
    int DecodeEntity(const char* p, const char* end, CUtf8String& out) const;

private:
    struct Markup;

    void Scan();
    bool ReadComment(const char* p, const char* end, Markup& markup) const;
    bool ReadTag(const char* p, const char* end, Markup& markup) const;
    void ParseAttributes(const CUtf8String& raw);
    // Trims the gathered text and reports it when non-empty; returns the cancel flag.
    bool FlushText(CUtf8String& text);
    bool Deliver(const Markup& markup);

    CMarkupAttributeMap m_attributes;
    CUtf8String m_tagName;
    CUtf8String m_rawAttributes;
    std::unique_ptr<CMarkupHandler> m_handler;
    int m_eventMask;
    bool m_decodeEntities;
    int m_position;
    int m_length;
    const char* m_buffer;
    // Where the last search for a tag's ">" ran out (end of buffer or NUL) without one: a later
    // tag starting before it cannot close either, so a tail of "<a <a <a ..." stays linear.
    mutable const char* m_noTagEndBefore = nullptr;
    // Shared, built once: name -> code point.
    const std::map<std::string, char16_t>* m_entities;
};

// Cuts the next blank-separated token from a NUL-terminated text into `token`. Blanks (space, CR,
// tab, LF) inside double or single quotes do not end a token (each quote kind toggles its own flag);
// the quotes stay in the token. Returns the start of the following token.
const char* NextMarkupToken(const char* p, CUtf8String& token);
