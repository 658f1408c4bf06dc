#pragma once

// An XML document owned by the wrapper: built new for writing, or parsed from a file or a memory
// buffer for reading. Readers judge a load by GetDocumentElement(); parse problems are written to
// standard error. Loads never fetch or read anything an input names (external DTDs, entities,
// schemas), bound entity expansion and refuse documents nested deeper than kMaxElementDepth.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "foundation/CXmlNode.h"

class CXmlMemoryManager;

class CXmlDocument : public CXmlNode
{
public:
    // Deeper documents are refused whole: no reader needs them, and the library's own deep copies
    // and text gathering recurse once per level.
    static constexpr unsigned kMaxElementDepth = 2000;
    // Entity references expanded per load.
    static constexpr unsigned kMaxEntityExpansions = 100000;
    // Memory a load may use: a fixed allowance and a multiple of the input's size, far above what
    // an honest document needs and far below what a malicious one would take.
    static constexpr std::size_t kLoadMemoryBase = 64 * 1024 * 1024;
    static constexpr std::size_t kLoadMemoryPerInputByte = 32;

    // Without a document: call LoadFile or LoadMemory next.
    CXmlDocument();
    // Holding a new document with the given root (see CreateEmpty).
    CXmlDocument(const char16_t* rootName, const char16_t* namespaceUri = nullptr,
                 xercesc::DOMDocumentType* docType = nullptr);
    // The same with UTF-8 names.
    explicit CXmlDocument(const char* rootName, const char* namespaceUri = nullptr);
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;
    ~CXmlDocument() override;

    void Release() override;

    // A new document from the "Core" implementation; null (with a text on standard error) on
    // failure. A doctype that already belongs to a document is replaced by a fresh copy of its name
    // and identifiers.
    static xercesc::DOMDocument* CreateEmpty(const char16_t* namespaceUri, const char16_t* rootName,
                                             xercesc::DOMDocumentType* docType);

    // Parse a file, replacing any document held. True unless the parse was aborted (exception, too
    // deep, needing too much memory); errors the parser reports do not make it false: the tree
    // built so far is kept, and callers decide by GetDocumentElement().
    bool LoadFile(const char16_t* path, bool doNamespaces = true, bool doSchema = true,
                  bool fullChecking = false, bool createEntityReferenceNodes = true);
    bool LoadFile(const char* path, bool doNamespaces = true, bool doSchema = true, bool fullChecking = false,
                  bool createEntityReferenceNodes = true);
    // The same over a NUL-terminated buffer, or over exactly the bytes of `buffer`.
    bool LoadMemory(const char* buffer, bool doNamespaces = true, bool doSchema = true,
                    bool fullChecking = false, bool createEntityReferenceNodes = true);
    bool LoadMemory(std::string_view buffer, bool doNamespaces = true, bool doSchema = true,
                    bool fullChecking = false, bool createEntityReferenceNodes = true);

    // Replaces the held document by a copy of `parsed`: root with its attributes, every child of
    // the root in order, a fresh doctype, encoding, standalone flag and version. False (nothing
    // changed) when `parsed` has no root element or the copy fails. `parsed` stays the caller's.
    bool ImportDocument(const xercesc::DOMDocument* parsed);

    // Writes the document pretty-printed, without a byte-order mark, through a temporary file in
    // the same folder renamed into place. An existing file keeps its permission bits; a new one
    // gets the default (0666 less the umask). The second form sets exactly `mode`.
    bool SaveFile(const char16_t* path);
    bool SaveFile(const char* path);
    bool SaveFile(const char* path, mode_t mode);

    xercesc::DOMDocument* GetDocument() const { return m_document; }
    // Whether the last load reported errors. A broken document still leaves what was parsed before
    // the error; readers that must not act on a partial tree (the registry store) check this.
    bool GetSawErrors() const { return m_sawErrors; }
    // The root element; null without a document. Not owned by the caller.
    xercesc::DOMElement* GetDocumentElement() const;

    // Node factories on the held document: 0 with a new wrapper (caller releases it), or 1 with out
    // null when there is no document or the DOM refuses.
    int CreateElement(const char16_t* tagName, CXmlNode*& out);
    int CreateAttribute(const char16_t* name, CXmlNode*& out);
    int CreateComment(const char16_t* data, CXmlNode*& out);
    int CreateCDATASection(const char16_t* data, CXmlNode*& out);
    int CreateProcessingInstruction(const char16_t* target, const char16_t* data, CXmlNode*& out);
    int CreateTextNode(const char16_t* data, CXmlNode*& out);
    int CreateEntityReference(const char16_t* name, CXmlNode*& out);
    int CreateDocumentFragment(CXmlNode*& out);
    // The list belongs to the document.
    int GetElementsByTagName(const char16_t* tagName, xercesc::DOMNodeList*& out);

private:
    enum class Source
    {
        File,
        Memory
    };
    bool Load(Source source, std::string_view fileOrBuffer, bool doNamespaces, bool doSchema,
              bool fullChecking, bool createEntityReferenceNodes);
    bool Parse(Source source, std::string_view fileOrBuffer, const std::string& path, bool doNamespaces,
               bool doSchema, bool fullChecking, bool createEntityReferenceNodes);
    bool Save(const char* path, bool keepExistingMode, mode_t mode);
    void ReleaseDocument();

    xercesc::DOMDocument* m_document = nullptr;
    bool m_sawErrors = false;
    // The memory of a parsed document; goes after the document.
    std::unique_ptr<CXmlMemoryManager> m_memory;
};
