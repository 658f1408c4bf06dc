#pragma once

// An XML document owned by the wrapper: built new for writing, or parsed from a file or a memory
// buffer for reading. Readers judge a load by GetDocumentElement(); parse problems are written to
// standard error and kept in the error text, as are the reasons of a failed save. Loads never fetch
// or read anything an input names (external DTDs, entities, schemas), and refuse documents that
// run past their bounds: nested deeper than kMaxElementDepth, more entity expansions than
// EntityExpansionLimit allows, or more memory than their size warrants. A file load reads regular
// files only: a FIFO, a device or a folder is refused.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMDocumentType.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "foundation/xml/CXmlNode.h"

class CXmlMemoryManager;

class CXmlDocument : public CXmlNode
{
public:
    // Deeper documents are refused whole: no reader needs them, and the library's own deep copies
    // and text gathering recurse once per level.
    static constexpr unsigned kMaxElementDepth = 2000;
    // Entity references expanded per load: a small allowance and one per so many bytes of input.
    // Each expansion costs the library some microseconds whatever its text, so a few hundred bytes
    // declaring entities within entities must not be allowed the hundred thousand a large feed may
    // use.
    static constexpr std::size_t kEntityExpansionsBase = 2000;
    static constexpr std::size_t kInputBytesPerEntityExpansion = 32;
    // Memory a load may use: a fixed allowance and a multiple of the input's size, far above what
    // an honest document needs and far below what a malicious one would take.
    static constexpr std::size_t kLoadMemoryBase = 64 * 1024 * 1024;
    static constexpr std::size_t kLoadMemoryPerInputByte = 32;

    // Called while a load runs: each time the parser has added a few pieces to the document
    // (ended false), and once when the parse has ended and the load will succeed (ended true).
    // `open` is the innermost node the parser has opened and not closed: it and its ancestors may
    // still grow; at the end it is null when the document was read whole, and after a fatal error
    // (GetSawFatalError) it is where the parser stopped. A reader may take what is complete and
    // remove it from the tree, so that a large document is never held whole; it must not touch
    // the open nodes nor the last child of the innermost (text may still be added to it), nor
    // remove anything inside an entity reference (those nodes are read-only).
    using ProgressHandler =
        std::function<void(xercesc::DOMDocument& document, const xercesc::DOMNode* open, bool ended)>;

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

    // A new document from the "Core" implementation; null on failure, with the reason on standard
    // error and in `errorText` when given. A doctype that already belongs to a document is
    // replaced by a fresh copy of its name and identifiers.
    static xercesc::DOMDocument* CreateEmpty(const char16_t* namespaceUri, const char16_t* rootName,
                                             xercesc::DOMDocumentType* docType,
                                             CUtf8String* errorText = nullptr);

    // Parse a file, replacing any document held. True unless the parse was aborted (exception, or
    // refused: see GetRefused); errors the parser reports do not make it false: the tree built so
    // far is kept, and callers decide by GetDocumentElement() and GetSawFatalError().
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
    // the same folder renamed into place; characters XML 1.0 cannot hold are dropped from its texts
    // first (MakeDocumentWritable), so that one of them never costs the whole file. An existing
    // file keeps its permission bits; a new one gets the default (0666 less the umask). The second form sets
    // exactly `mode`. On failure the error text says why (the system's text for file errors).
    bool SaveFile(const char16_t* path);
    bool SaveFile(const char* path);
    bool SaveFile(const char* path, mode_t mode);

    xercesc::DOMDocument* GetDocument() const { return m_document; }
    // Whether the last load reported errors. A broken document still leaves what was parsed before
    // the error; readers that must not act on a partial tree (the registry store) check this.
    bool GetSawErrors() const { return m_sawErrors; }
    // Whether the last load stopped at a fatal error (a cut-off or malformed document): the tree
    // then holds only what came before it.
    bool GetSawFatalError() const { return m_sawFatalError; }
    // Whether the last load was refused for running past a bound (nesting depth, entity
    // expansions, memory): loading the same input again with other settings cannot succeed.
    bool GetRefused() const { return m_refused; }
    // Why the last load or save failed, or the parser's error that mattered most (the fatal one,
    // else the first) as "line L, column C: message"; empty when there was nothing to say.
    const CUtf8String& GetErrorText() const { return m_errorText; }
    void SetProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // The entity expansions a load of `inputSize` bytes may make.
    static std::size_t EntityExpansionLimit(std::size_t inputSize);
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
    // Pieces (tags, texts) the parser adds between two calls of the progress handler.
    static constexpr unsigned kTokensPerProgress = 32;

    enum class Source
    {
        File,
        Memory
    };
    bool Load(Source source, std::string_view fileOrBuffer, bool doNamespaces, bool doSchema,
              bool fullChecking, bool createEntityReferenceNodes);
    bool Parse(Source source, std::string_view fileOrBuffer, const std::string& path, std::size_t inputSize,
               bool doNamespaces, bool doSchema, bool fullChecking, bool createEntityReferenceNodes);
    // Writes the text to standard error and keeps it as the error text.
    void Fail(const CUtf8String& text);
    bool Save(const char* path, bool keepExistingMode, mode_t mode);
    void ReleaseDocument();

    xercesc::DOMDocument* m_document = nullptr;
    bool m_sawErrors = false;
    bool m_sawFatalError = false;
    bool m_refused = false;
    CUtf8String m_errorText;
    ProgressHandler m_progress;
    // The memory of a parsed document; goes after the document.
    std::unique_ptr<CXmlMemoryManager> m_memory;
};
