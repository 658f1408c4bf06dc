#pragma once

// Reads an XML document as a stream of events (SAX2) instead of building its tree, under the same
// bounds as CXmlDocument's loads of strangers' documents: nothing a document names is fetched or
// read (external DTDs, entities, schemas), and a document nested deeper than
// CXmlDocument::kMaxElementDepth, expanding more entities than CXmlDocument::EntityExpansionLimit
// allows for its size, or needing more memory than its size warrants is refused. A file read takes
// regular files only. The events go to the caller's handlers as the parser meets them; a reader
// that needs a piece whole collects it itself. Parse problems are written to standard error and
// kept in the error text.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/sax2/LexicalHandler.hpp>

#include "foundation/text/CUtf8String.h"
#include "foundation/xml/CXercesPlatformGuard.h"

class CXmlMemoryManager;

class CXmlStreamReader
{
public:
    CXmlStreamReader();
    ~CXmlStreamReader();
    CXmlStreamReader(const CXmlStreamReader&) = delete;
    CXmlStreamReader& operator=(const CXmlStreamReader&) = delete;

    // Streams the document to `content` (and to `lexical`, when given: entity boundaries, CDATA
    // sections, comments). True unless the read was aborted (the library's exception) or refused
    // (GetRefused); errors the parser reports do not make it false: the events before a fatal
    // error have been delivered, and GetSawFatalError tells that the document ended there.
    bool ReadFile(const char* path, xercesc::ContentHandler& content,
                  xercesc::LexicalHandler* lexical = nullptr, bool doNamespaces = true);
    bool ReadMemory(std::string_view buffer, xercesc::ContentHandler& content,
                    xercesc::LexicalHandler* lexical = nullptr, bool doNamespaces = true);

    // A handler that keeps pieces of the document tells here how much it holds now: with what the
    // parser itself holds, it counts against the read's memory bound, past which the read stops
    // there, refused (the call throws the library's out-of-memory exception, which the read
    // catches). Only while a read runs.
    void SetHeldBytes(std::size_t bytes);

    // Of the last read, as CXmlDocument's of its last load.
    bool GetSawFatalError() const { return m_sawFatalError; }
    bool GetRefused() const { return m_refused; }
    const CUtf8String& GetErrorText() const { return m_errorText; }

private:
    enum class Source
    {
        File,
        Memory
    };
    bool Read(Source source, std::string_view fileOrBuffer, xercesc::ContentHandler& content,
              xercesc::LexicalHandler* lexical, bool doNamespaces);
    bool Parse(Source source, std::string_view fileOrBuffer, const std::string& path, std::size_t inputSize,
               xercesc::ContentHandler& content, xercesc::LexicalHandler* lexical, bool doNamespaces);
    // Writes the text to standard error and keeps it as the error text.
    void Fail(const CUtf8String& text);

    // Every XML wrapper keeps the library initialised while it lives.
    CXercesPlatformGuard m_platform;
    std::size_t m_memoryLimit = 0;
    bool m_heldPastBound = false;
    bool m_sawFatalError = false;
    bool m_refused = false;
    CUtf8String m_errorText;
    std::unique_ptr<CXmlMemoryManager> m_memory;
};
