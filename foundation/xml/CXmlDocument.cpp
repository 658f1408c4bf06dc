/*
 * Holds one DOM document and loads, copies and saves it, with bounds on what untrusted input can
 * cost. Load clears the previous state and caps memory according to the input size. Parse then
 * feeds the input token by token through a CXmlDepthLimitedParser that never loads anything
 * external, reports progress and adopts the finished tree. On any failed load the partial document
 * is released, while m_errorText and m_refused stay readable. ImportDocument rebuilds a parsed
 * tree without recursion, and Save serialises into memory before WriteFileAtomically replaces the
 * target through a temporary file.
 */
#include "foundation/xml/CXmlDocument.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CDomErrorHandler.h"
#include "foundation/xml/CSafeEntityResolver.h"
#include "foundation/xml/CXmlDepthLimitedParser.h"
#include "foundation/xml/CXmlErrorHandler.h"
#include "foundation/xml/CXmlFileInputSource.h"
#include "foundation/xml/CXmlMemoryManager.h"
#include "foundation/xml/CXmlString.h"
#include "foundation/xml/XmlWriting.h"

using xercesc::DOMDocument;
using xercesc::DOMDocumentType;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace
{

// Feature names for the implementation registry: Core to build documents and LS to serialise them.
// kMemBufId is the system id that memory input is parsed under.
const XMLCh kCore[] = {u'C', u'o', u'r', u'e', 0};
const XMLCh kLs[] = {u'L', u'S', 0};
const XMLCh kMemBufId[] = {u'm', u'e', u'm', u'B', u'u', u'f', u'I', u'n', u'f', u'o', 0};

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Writes the exception to standard error and returns it as one line for the error text.
CUtf8String ReportDomException(const xercesc::DOMException& exc, const char* path)
{
    std::fprintf(stderr, "\nDOM Error during parsing: '%s'\nDOMException code is:  %d\n", OrEmpty(path),
                 static_cast<int>(exc.code));
    CUtf8String errorText;
    errorText.Format("DOM error, code %d", static_cast<int>(exc.code));
    if (exc.getMessage() != nullptr && *exc.getMessage() != 0)
    {
        CXmlString message(exc.getMessage());
        std::string text = OrEmpty(message.GetUtf8());
        // The message is capped at 2047 bytes before it is printed and appended.
        if (text.size() > 2047)
        {
            text.resize(2047);
        }
        std::fprintf(stderr, "Message is: %s\n", text.c_str());
        errorText << ": " << text.c_str();
    }
    return errorText;
}

// "Cannot save XML file "<path>": <reason>".
CUtf8String SaveFailure(const char* path, const char* reason)
{
    CUtf8String text = "Cannot save XML file \"";
    text << path << "\": " << reason;
    return text;
}

// The same, written to standard error as well.
CUtf8String ReportSaveFailure(const char* path, const char* reason)
{
    CUtf8String text = SaveFailure(path, reason);
    std::fprintf(stderr, "%s\n", text.GetString());
    return text;
}

// Writes `data` to `path` through a temporary file in the same folder that is renamed into place.
// The permission bits: those of an existing target when `keepExistingMode`, else `mode`. On failure
// `errorText` says why.
bool WriteFileAtomically(const char* path, const void* data, std::size_t size, bool keepExistingMode,
                         mode_t mode, CUtf8String& errorText)
{
    const std::string target = path;
    // With '/' as the separator, "/data/feed.xml" gives the folder "/data/" and the name
    // "feed.xml", so the temporary file is "/data/.feed.xml.<8 hex digits>.tmp". A path ending in
    // the separator leaves the name empty and is refused.
    const std::size_t cut = target.rfind(CDiskFile::kPathSeparator);
    // The folder with its separator, empty for a name in the current folder.
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    const std::string name = target.substr(folder.size());
    if (name.empty())
    {
        errorText = ReportSaveFailure(path, "no file name");
        return false;
    }

    struct stat existing = {};
    // A missing target is not an error here; stat only decides which permission bits to use.
    const bool exists = ::stat(path, &existing) == 0;
    // setMode ends up false only when the existing mode is to be kept but there is no existing
    // file. The new file then gets 0666 less the umask.
    bool setMode = !keepExistingMode;
    if (keepExistingMode && exists)
    {
        // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits:
        // 0100644 becomes 0644.
        mode = existing.st_mode & 07777;
        setMode = true;
    }

    std::random_device random;
    std::string temporary;
    int fd = -1;
    // O_EXCL makes a name already taken fail with EEXIST, and the next try draws a new random
    // suffix. There are at most 16 tries. Any other error ends the loop at once, with errno still
    // holding the cause for the report below.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        char suffix[16];
        // A dot plus eight hex digits is nine characters and fits the 16-byte buffer.
        std::snprintf(suffix, sizeof(suffix), ".%08x", static_cast<unsigned>(random()));
        temporary = folder + "." + name + suffix + ".tmp";
        // With a mode to set, start owner-only and widen afterwards, so that nobody can open a
        // file meant to be private in the moment before fchmod; otherwise 0666 less the umask.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, setMode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
        {
            break;
        }
    }
    if (fd < 0)
    {
        errorText = ReportSaveFailure(path, std::strerror(errno));
        return false;
    }

    int error = 0;
    // fchmod is not reduced by the umask, so the file ends with exactly `mode`.
    if (setMode && ::fchmod(fd, mode) != 0)
    {
        error = errno;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    // A partial write continues from where it stopped and EINTR is retried. A write of zero bytes
    // counts as EIO so the loop cannot spin.
    while (error == 0 && written < size)
    {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n > 0)
        {
            written += static_cast<std::size_t>(n);
        }
        else if (n == 0)
        {
            error = EIO;
        }
        else if (errno != EINTR)
        {
            error = errno;
        }
    }
    // The data must be on disk before the rename makes it the file.
    if (error == 0 && ::fsync(fd) != 0)
    {
        error = errno;
    }
    // close always runs. Its failure counts only when nothing failed earlier, so the first cause
    // is the one reported.
    if (::close(fd) != 0 && error == 0)
    {
        error = errno;
    }
    // rename swaps the name in one step, so readers of `path` see either the old file or the
    // complete new one.
    if (error == 0 && ::rename(temporary.c_str(), path) != 0)
    {
        error = errno;
    }
    // Every failure after the open removes the temporary file. The target is never touched unless
    // the rename succeeded.
    if (error != 0)
    {
        ::unlink(temporary.c_str());
        errorText = ReportSaveFailure(path, std::strerror(error));
        return false;
    }
    return true;
}

// Deleters that give the serializer and the output back to the library through release() on every
// path out of Save, exceptions included.
struct SerializerReleaser
{
    void operator()(xercesc::DOMLSSerializer* serializer) const { serializer->release(); }
};

struct OutputReleaser
{
    void operator()(xercesc::DOMLSOutput* output) const { output->release(); }
};

// canSetParameter is asked first because setParameter throws for a parameter or value the
// serializer does not support.
void SetIfAllowed(xercesc::DOMConfiguration* config, const XMLCh* name, bool value)
{
    if (config->canSetParameter(name, value))
    {
        config->setParameter(name, value);
    }
}

} // namespace

CXmlDocument::CXmlDocument() = default;

// If creation fails, m_document stays null and m_errorText says why.
CXmlDocument::CXmlDocument(const char16_t* rootName, const char16_t* namespaceUri, DOMDocumentType* docType)
{
    m_document = CreateEmpty(namespaceUri, rootName, docType, &m_errorText);
}

CXmlDocument::CXmlDocument(const char* rootName, const char* namespaceUri)
{
    // Both names are converted to UTF-16, and the document is created without a doctype.
    CXmlString root(rootName);
    CXmlString uri(namespaceUri);
    m_document = CreateEmpty(uri.GetUnicode(), root.GetUnicode(), nullptr, &m_errorText);
}

CXmlDocument::~CXmlDocument()
{
    ReleaseDocument();
}

// Deletes the object itself, so it must have been created with new and must not be used
// afterwards.
void CXmlDocument::Release()
{
    delete this;
}

// The document goes before the memory manager, because a parsed document was built by a parser
// given that manager. The flags return to their initial values, and m_errorText is left as it was.
void CXmlDocument::ReleaseDocument()
{
    if (m_document != nullptr)
    {
        m_document->release();
        m_document = nullptr;
    }
    m_memory.reset();
    m_sawErrors = false;
    m_sawFatalError = false;
    m_refused = false;
}

void CXmlDocument::Fail(const CUtf8String& text)
{
    std::fprintf(stderr, "%s\n", text.GetString());
    m_errorText = text;
}

// The base allowance plus one expansion for each whole kInputBytesPerEntityExpansion bytes of
// input. The division rounds down, so input shorter than one step gets only the base.
std::size_t CXmlDocument::EntityExpansionLimit(std::size_t inputSize)
{
    return kEntityExpansionsBase + inputSize / kInputBytesPerEntityExpansion;
}

DOMDocument* CXmlDocument::CreateEmpty(const char16_t* namespaceUri, const char16_t* rootName,
                                       DOMDocumentType* docType, CUtf8String* errorText)
{
    CUtf8String ignored;
    // With a null errorText the message is still printed, but it goes into a local that is
    // dropped.
    CUtf8String& failure = errorText != nullptr ? *errorText : ignored;
    DOMDocumentType* freshType = nullptr;
    try
    {
        xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(kCore);
        if (impl == nullptr)
        {
            failure = "Requested implementation is not supported";
            std::fprintf(stderr, "%s\n", failure.GetString());
            return nullptr;
        }
        // A doctype that belongs to another document would be refused.
        if (docType != nullptr && docType->getOwnerDocument() != nullptr)
        {
            freshType =
                impl->createDocumentType(docType->getName(), docType->getPublicId(), docType->getSystemId());
            docType = freshType;
        }
        return impl->createDocument(namespaceUri, rootName, docType);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        failure = "OutOfMemoryException";
    }
    catch (const xercesc::DOMException& exc)
    {
        failure.Format("DOMException code is:  %d", static_cast<int>(exc.code));
    }
    catch (...)
    {
        failure = "An error occurred creating the document";
    }
    std::fprintf(stderr, "%s\n", failure.GetString());
    if (freshType != nullptr)
    {
        freshType->release();
    }
    return nullptr;
}

bool CXmlDocument::LoadFile(const char16_t* path, bool doNamespaces, bool doSchema, bool fullChecking,
                            bool createEntityReferenceNodes)
{
    CXmlString narrow(path);
    return LoadFile(narrow.GetUtf8(), doNamespaces, doSchema, fullChecking, createEntityReferenceNodes);
}

bool CXmlDocument::LoadFile(const char* path, bool doNamespaces, bool doSchema, bool fullChecking,
                            bool createEntityReferenceNodes)
{
    // A null path drops any loaded document and fails, leaving the previous error text in place.
    if (path == nullptr)
    {
        ReleaseDocument();
        return false;
    }
    return Load(Source::File, path, doNamespaces, doSchema, fullChecking, createEntityReferenceNodes);
}

bool CXmlDocument::LoadMemory(const char* buffer, bool doNamespaces, bool doSchema, bool fullChecking,
                              bool createEntityReferenceNodes)
{
    if (buffer == nullptr)
    {
        ReleaseDocument();
        return false;
    }
    // The string_view stops at the first NUL, so the terminator is not parsed.
    return Load(Source::Memory, std::string_view(buffer), doNamespaces, doSchema, fullChecking,
                createEntityReferenceNodes);
}

bool CXmlDocument::LoadMemory(std::string_view buffer, bool doNamespaces, bool doSchema, bool fullChecking,
                              bool createEntityReferenceNodes)
{
    return Load(Source::Memory, buffer, doNamespaces, doSchema, fullChecking, createEntityReferenceNodes);
}

bool CXmlDocument::Load(Source source, std::string_view fileOrBuffer, bool doNamespaces, bool doSchema,
                        bool fullChecking, bool createEntityReferenceNodes)
{
    ReleaseDocument();
    // ReleaseDocument keeps the error text, so it is cleared here for the new load.
    m_errorText.Empty();
    std::size_t inputSize = fileOrBuffer.size();
    // Used only in messages for memory input; a file load replaces it with the real path.
    std::string path = "memBufInfo";
    if (source == Source::File)
    {
        path = std::string(fileOrBuffer);
        struct stat info = {};
        const bool found = ::stat(path.c_str(), &info) == 0;
        // A path that stat cannot find goes on with a size of 0. Only something that exists and is
        // not a regular file is refused here.
        if (found && !S_ISREG(info.st_mode))
        {
            // A FIFO would hold the load until a writer came, a device never ends; the input source
            // refuses them too, this says why.
            m_refused = true;
            CUtf8String text;
            text.Format("Refused XML document \"%s\": it is not a regular file", path.c_str());
            Fail(text);
            return false;
        }
        inputSize = found && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }
    const std::size_t perInput = kLoadMemoryPerInputByte;
    // If the base plus inputSize times the per-byte allowance would pass SIZE_MAX, the cap becomes
    // SIZE_MAX instead of wrapping to a small number.
    const std::size_t limit = inputSize > (SIZE_MAX - kLoadMemoryBase) / perInput
                                  ? SIZE_MAX
                                  : kLoadMemoryBase + inputSize * perInput;
    m_memory = std::make_unique<CXmlMemoryManager>(limit);
    if (!Parse(source, fileOrBuffer, path, inputSize, doNamespaces, doSchema, fullChecking,
               createEntityReferenceNodes))
    {
        // The outcome of the failed load stays readable; its document and memory go.
        const bool refused = m_refused;
        ReleaseDocument();
        m_refused = refused;
        return false;
    }
    // The limit guards the parse only; what callers add later is theirs to bound.
    m_memory->SetLimit(SIZE_MAX);
    return true;
}

bool CXmlDocument::Parse(Source source, std::string_view fileOrBuffer, const std::string& path,
                         std::size_t inputSize, bool doNamespaces, bool doSchema, bool fullChecking,
                         bool createEntityReferenceNodes)
{
    try
    {
        // Declared before the parser, which refers to them until it goes.
        CSafeEntityResolver resolver;
        CXmlErrorHandler errorHandler;
        xercesc::SecurityManager securityManager;
        // The expansion allowance grows with the size worked out in Load: the file size for a
        // file, the buffer length for memory.
        securityManager.setEntityExpansionLimit(EntityExpansionLimit(inputSize));
        std::unique_ptr<xercesc::InputSource> input;
        if (source == Source::File)
        {
            input = std::make_unique<CXmlFileInputSource>(path);
        }
        else
        {
            // The last argument false means the source does not take the buffer. The caller's
            // bytes must stay alive until Parse returns.
            input = std::make_unique<xercesc::MemBufInputSource>(
                reinterpret_cast<const XMLByte*>(fileOrBuffer.data()), fileOrBuffer.size(), kMemBufId, false);
        }

        // The parser is given the per-load memory manager, so every allocation of the parse counts
        // against the cap set in Load.
        CXmlDepthLimitedParser parser(kMaxElementDepth, m_memory.get());
        // No validation: external DTDs are never read, so validating could only report every
        // element of a feed with a DOCTYPE as undeclared (and the library leaks memory on each
        // external subset it is handed while validating).
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        parser.setDoNamespaces(doNamespaces);
        parser.setDoSchema(doSchema);
        parser.setValidationSchemaFullChecking(fullChecking);
        parser.setCreateEntityReferenceNodes(createEntityReferenceNodes);
        // Nothing a document names is fetched or read: not its DTD, entities or schemas.
        parser.setLoadExternalDTD(false);
        parser.setLoadSchema(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setXMLEntityResolver(&resolver);
        parser.setSecurityManager(&securityManager);
        parser.setErrorHandler(&errorHandler);

        // Token by token, so that the depth is checked while the tree grows and a reader can take
        // the document piece by piece.
        xercesc::XMLPScanToken token;
        // parseFirst reads the prolog. Each parseNext handles one more token and returns false at
        // the end of input or on a fatal error.
        bool more = parser.parseFirst(*input, token);
        // The depth flag is read after every token, so the loop stops right after the element that
        // crossed the limit.
        for (unsigned step = 1; more && !parser.GetDepthExceeded(); ++step)
        {
            // step counts tokens from 1, so the observer sees the partial tree and the still-open
            // node once every kTokensPerProgress tokens.
            if (m_progress && step % kTokensPerProgress == 0 && parser.getDocument() != nullptr)
            {
                m_progress(*parser.getDocument(), parser.GetOpenNode(), /*ended=*/false);
            }
            more = parser.parseNext(token);
        }
        if (parser.GetDepthExceeded())
        {
            // parseReset discards the scanner's progressive state before the parser goes out of
            // scope mid-document.
            parser.parseReset(token);
            m_refused = true;
            CUtf8String text;
            text.Format("Refused XML document \"%s\": elements nested more than %u deep", path.c_str(),
                        kMaxElementDepth);
            Fail(text);
            return false;
        }
        // Copied before the expansion check, so an expansion overrun keeps the handler's message
        // as the error text.
        m_errorText = errorHandler.GetErrorText();
        if (parser.GetExpansionsExceeded())
        {
            // The error handler has told where; what was built before it is not kept.
            m_refused = true;
            return false;
        }
        m_sawErrors = errorHandler.GetSawErrors();
        m_sawFatalError = errorHandler.GetSawFatalError();
        if (m_progress && parser.getDocument() != nullptr)
        {
            // The last report passes the open node only after a fatal error, where it marks how
            // far the tree got. After a complete parse it is null.
            m_progress(*parser.getDocument(), m_sawFatalError ? parser.GetOpenNode() : nullptr,
                       /*ended=*/true);
        }
        // The parsed document is kept as it is: no copy, and its doctype and entities stay with it.
        m_document = parser.adoptDocument();
        return true;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        // GetLimitReached tells the cap set in Load apart from a real shortage. Only the cap marks
        // the document as refused.
        if (m_memory->GetLimitReached())
        {
            m_refused = true;
            CUtf8String text;
            text.Format("Refused XML document \"%s\": it needs more memory than its size warrants",
                        path.c_str());
            Fail(text);
        }
        else
        {
            Fail("OutOfMemoryException");
        }
    }
    catch (const xercesc::XMLException& exc)
    {
        CXmlString message(exc.getMessage());
        std::fprintf(stderr, "An error occurred during parsing\n   Message: %s\n",
                     OrEmpty(message.GetUtf8()));
        m_errorText = "An error occurred during parsing: ";
        m_errorText << OrEmpty(message.GetUtf8());
    }
    catch (const xercesc::DOMException& exc)
    {
        m_errorText = ReportDomException(exc, path.c_str());
    }
    catch (...)
    {
        std::fprintf(stderr, "An error occurred during parsing\n \n");
        m_errorText = "An error occurred during parsing";
    }
    return false;
}

bool CXmlDocument::ImportDocument(const DOMDocument* parsed)
{
    // A null source, or one without a root element, returns false and keeps the current document
    // and error text.
    const DOMElement* root = parsed != nullptr ? parsed->getDocumentElement() : nullptr;
    if (root == nullptr)
    {
        return false;
    }
    // The root name and namespace are null, so the copy starts without an element. Its root comes
    // from the import below.
    DOMDocument* copy =
        CreateEmpty(nullptr, nullptr, const_cast<DOMDocumentType*>(parsed->getDoctype()), &m_errorText);
    if (copy == nullptr)
    {
        return false;
    }
    try
    {
        // The two encodings are set through DOMDocumentImpl; the version and standalone flag are
        // set through the interface.
        auto* copyImpl = static_cast<xercesc::DOMDocumentImpl*>(copy);
        copyImpl->setInputEncoding(parsed->getInputEncoding());
        copyImpl->setXmlEncoding(parsed->getXmlEncoding());
        copy->setXmlStandalone(parsed->getXmlStandalone());
        copy->setXmlVersion(parsed->getXmlVersion());

        // Walked with an explicit stack: the library's deep import recurses once per level.
        DOMNode* copyRoot = copy->importNode(root, false);
        copy->appendChild(copyRoot);
        // parents.back() is always the copy that the next imported node is appended to.
        std::vector<DOMNode*> parents{copyRoot};
        const DOMNode* node = root->getFirstChild();
        // A pre-order walk: go down to the first child when there is one, otherwise climb until a
        // node has a next sibling, and stop on reaching the root. For <r><a><b/></a><c/></r> it
        // visits a, then b, climbs to a, moves on to c, then climbs to r and ends.
        while (node != nullptr)
        {
            // An entity reference is replaced by its expansion: the fresh doctype declares no
            // entities, so a copied reference would come out empty.
            const bool flatten = node->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE;
            DOMNode* nodeCopy = nullptr;
            if (!flatten)
            {
                nodeCopy = copy->importNode(node, false);
                parents.back()->appendChild(nodeCopy);
            }
            if (node->getFirstChild() != nullptr)
            {
                // A flattened reference pushes its parent's copy again. Its children then land
                // where the reference stood, and the pop on the way back up stays balanced.
                parents.push_back(flatten ? parents.back() : nodeCopy);
                node = node->getFirstChild();
                continue;
            }
            while (node != nullptr && node->getNextSibling() == nullptr)
            {
                node = node->getParentNode();
                if (node == root)
                {
                    node = nullptr;
                }
                else
                {
                    // One pop for each level climbed below the root, matching the push made on the
                    // way down.
                    parents.pop_back();
                }
            }
            if (node != nullptr)
            {
                node = node->getNextSibling();
            }
        }
    }
    catch (const xercesc::DOMException& exc)
    {
        m_errorText = ReportDomException(exc, "");
        copy->release();
        return false;
    }
    catch (...)
    {
        Fail("An error occurred copying the document");
        copy->release();
        return false;
    }
    // The old document is dropped only once the copy is complete, so a failed import leaves it in
    // place.
    ReleaseDocument();
    m_document = copy;
    return true;
}

bool CXmlDocument::SaveFile(const char16_t* path)
{
    CXmlString narrow(path);
    return SaveFile(narrow.GetUtf8());
}

bool CXmlDocument::SaveFile(const char* path)
{
    // Keeps the permission bits of an existing target; a new file gets 0666 less the umask.
    return Save(path, /*keepExistingMode=*/true, 0);
}

bool CXmlDocument::SaveFile(const char* path, mode_t mode)
{
    // The file gets exactly `mode`, whether or not it existed before.
    return Save(path, /*keepExistingMode=*/false, mode);
}

bool CXmlDocument::Save(const char* path, bool keepExistingMode, mode_t mode)
{
    m_errorText.Empty();
    // Checked before SaveFailure, which would put the path into the message.
    if (path == nullptr || *path == 0)
    {
        m_errorText = "Cannot save XML file: no path";
        return false;
    }
    if (m_document == nullptr)
    {
        m_errorText = SaveFailure(path, "there is no document");
        return false;
    }
    try
    {
        auto* impl = dynamic_cast<xercesc::DOMImplementationLS*>(
            xercesc::DOMImplementationRegistry::getDOMImplementation(kLs));
        if (impl == nullptr)
        {
            Fail("Requested implementation is not supported");
            return false;
        }
        CDomErrorHandler errorHandler;
        std::unique_ptr<xercesc::DOMLSSerializer, SerializerReleaser> serializer(impl->createLSSerializer());
        xercesc::DOMConfiguration* config = serializer->getDomConfig();
        // The handler prints each problem and keeps the first error, which the failure message
        // below quotes.
        config->setParameter(xercesc::XMLUni::fgDOMErrorHandler, &errorHandler);
        // CDATA sections are split where needed instead of failing, default attribute values are
        // left out, the output is indented, and no byte order mark is written.
        SetIfAllowed(config, xercesc::XMLUni::fgDOMWRTSplitCdataSections, true);
        SetIfAllowed(config, xercesc::XMLUni::fgDOMWRTDiscardDefaultContent, true);
        SetIfAllowed(config, xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
        SetIfAllowed(config, xercesc::XMLUni::fgDOMWRTBOM, false);

        // Whoever built the document, one character XML 1.0 cannot hold must not cost the file.
        MakeDocumentWritable(m_document);
        // Serialised whole first, so that a failure leaves the old file untouched.
        xercesc::MemBufFormatTarget target;
        std::unique_ptr<xercesc::DOMLSOutput, OutputReleaser> output(impl->createLSOutput());
        output->setByteStream(&target);
        // write fills `target` in memory. The file system is not touched until this succeeds.
        if (!serializer->write(m_document, output.get()))
        {
            CUtf8String reason = "the document could not be written";
            if (!errorHandler.GetErrorText().IsEmpty())
            {
                reason << " (" << errorHandler.GetErrorText() << ")";
            }
            Fail(SaveFailure(path, reason.GetString()));
            return false;
        }
        // The serialised bytes go to disk unchanged. On failure, WriteFileAtomically puts its own
        // reason into m_errorText.
        return WriteFileAtomically(path, target.getRawBuffer(), target.getLen(), keepExistingMode, mode,
                                   m_errorText);
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        Fail("OutOfMemoryException");
    }
    catch (const xercesc::XMLException& exc)
    {
        CXmlString message(exc.getMessage());
        std::fprintf(stderr, "An error occurred during creation of output transcoder. Msg is:\n%s\n",
                     OrEmpty(message.GetUtf8()));
        m_errorText = SaveFailure(path, OrEmpty(message.GetUtf8()));
    }
    catch (...)
    {
        Fail(SaveFailure(path, "An error occurred writing the document"));
    }
    return false;
}

DOMElement* CXmlDocument::GetDocumentElement() const
{
    return m_document != nullptr ? m_document->getDocumentElement() : nullptr;
}

namespace
{

// Runs one node factory of the document and wraps its result.
template <typename Factory> int MakeNode(DOMDocument* document, CXmlNode*& out, Factory factory)
{
    // Returns 0 with `out` set to a new CXmlNode. It returns 1 with `out` null when there is no
    // document, the factory gives null, or the factory throws.
    out = nullptr;
    if (document == nullptr)
    {
        return 1;
    }
    try
    {
        DOMNode* node = factory(document);
        out = node != nullptr ? new CXmlNode(node) : nullptr;
    }
    catch (...)
    {
        out = nullptr;
    }
    return out != nullptr ? 0 : 1;
}

} // namespace

int CXmlDocument::CreateElement(const char16_t* tagName, CXmlNode*& out)
{
    // Each factory below follows MakeNode's 0 and 1 convention; the lambdas capture their
    // arguments by reference for the single call.
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createElement(tagName); });
}

int CXmlDocument::CreateAttribute(const char16_t* name, CXmlNode*& out)
{
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createAttribute(name); });
}

int CXmlDocument::CreateComment(const char16_t* data, CXmlNode*& out)
{
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createComment(data); });
}

int CXmlDocument::CreateCDATASection(const char16_t* data, CXmlNode*& out)
{
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createCDATASection(data); });
}

int CXmlDocument::CreateProcessingInstruction(const char16_t* target, const char16_t* data, CXmlNode*& out)
{
    return MakeNode(m_document, out,
                    [&](DOMDocument* d) { return d->createProcessingInstruction(target, data); });
}

int CXmlDocument::CreateTextNode(const char16_t* data, CXmlNode*& out)
{
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createTextNode(data); });
}

int CXmlDocument::CreateEntityReference(const char16_t* name, CXmlNode*& out)
{
    return MakeNode(m_document, out, [&](DOMDocument* d) { return d->createEntityReference(name); });
}

int CXmlDocument::CreateDocumentFragment(CXmlNode*& out)
{
    return MakeNode(m_document, out, [](DOMDocument* d) { return d->createDocumentFragment(); });
}

int CXmlDocument::GetElementsByTagName(const char16_t* tagName, xercesc::DOMNodeList*& out)
{
    // Same convention: 0 with the list, or 1 with null when there is no document or the call
    // throws.
    out = nullptr;
    if (m_document == nullptr)
    {
        return 1;
    }
    try
    {
        out = m_document->getElementsByTagName(tagName);
    }
    catch (...)
    {
        out = nullptr;
    }
    return out != nullptr ? 0 : 1;
}
