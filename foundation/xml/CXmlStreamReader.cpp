/*
 * Reads a file or a buffer as SAX events delivered to the caller's content and lexical handlers,
 * under the same bounds as CXmlDocument's loads: element depth, entity expansions scaled by the
 * input size, and a memory ceiling. Read clears the last outcome, refuses non-regular files, sizes
 * the ceiling and makes a fresh memory manager; Parse then sets up resolver, error handler,
 * security manager and a depth-counting reader and drives it token by token. The result is true
 * unless the read was refused or aborted by an exception; a fatal parse error is reported by its
 * flag instead. Handlers may charge bytes they keep against the same ceiling through SetHeldBytes.
 */
#include "foundation/xml/CXmlStreamReader.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "foundation/xml/CSafeEntityResolver.h"
#include "foundation/xml/CXmlDocument.h"
#include "foundation/xml/CXmlErrorHandler.h"
#include "foundation/xml/CXmlFileInputSource.h"
#include "foundation/xml/CXmlMemoryManager.h"
#include "foundation/xml/CXmlString.h"

namespace
{

const XMLCh kMemBufId[] = {u'm', u'e', u'm', u'B', u'u', u'f', u'I', u'n', u'f', u'o', 0};

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// The library's SAX2 reader, counting element nesting so that a document nested too deep is
// stopped before its events go further, and noting when the entity expansions ran out.
class LimitedReader : public xercesc::SAX2XMLReaderImpl
{
public:
    // Every allocation the reader makes goes through `memory`, so the scanner's buffers and entity
    // texts count toward the read's ceiling.
    LimitedReader(unsigned maxDepth, xercesc::MemoryManager* memory)
        : SAX2XMLReaderImpl(memory), m_maxDepth(maxDepth)
    {
    }

    bool GetDepthExceeded() const { return m_depthExceeded; }
    bool GetExpansionsExceeded() const { return m_expansionsExceeded; }

    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override
    {
        // With a maximum of 2000, the 2000th nested element still passes and the 2001st sets the
        // flag.
        if (m_depth + 1 > m_maxDepth)
        {
            // Nothing deeper reaches the handlers; the read stops at the next token.
            m_depthExceeded = true;
            return;
        }
        // An empty element closes as it opens, so only elements with content stay counted.
        if (!isEmpty)
        {
            ++m_depth;
        }
        SAX2XMLReaderImpl::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
    }

    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override
    {
        // Once refused, ends are swallowed as well, so handlers never see an end whose start they
        // were denied.
        if (m_depthExceeded)
        {
            return;
        }
        // Keeps the unsigned counter from wrapping below zero.
        if (m_depth > 0)
        {
            --m_depth;
        }
        SAX2XMLReaderImpl::endElement(elemDecl, urlId, isRoot, elemPrefix);
    }

    void error(const unsigned int errCode, const XMLCh* const msgDomain,
               const xercesc::XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
               const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override
    {
        // The code is matched only in the library's own XML error domain; the call is still passed
        // on so the error handler records and reports it.
        if (errCode == xercesc::XMLErrs::EntityExpansionLimitExceeded && msgDomain != nullptr &&
            xercesc::XMLString::equals(msgDomain, xercesc::XMLUni::fgXMLErrDomain))
        {
            m_expansionsExceeded = true;
        }
        SAX2XMLReaderImpl::error(errCode, msgDomain, errType, errorText, systemId, publicId, lineNum, colNum);
    }

private:
    unsigned m_maxDepth;
    unsigned m_depth = 0;
    bool m_depthExceeded = false;
    bool m_expansionsExceeded = false;
};

} // namespace

CXmlStreamReader::CXmlStreamReader() = default;

CXmlStreamReader::~CXmlStreamReader() = default;

bool CXmlStreamReader::ReadFile(const char* path, xercesc::ContentHandler& content,
                                xercesc::LexicalHandler* lexical, bool doNamespaces)
{
    return Read(Source::File, OrEmpty(path), content, lexical, doNamespaces);
}

bool CXmlStreamReader::ReadMemory(std::string_view buffer, xercesc::ContentHandler& content,
                                  xercesc::LexicalHandler* lexical, bool doNamespaces)
{
    return Read(Source::Memory, buffer, content, lexical, doNamespaces);
}

void CXmlStreamReader::SetHeldBytes(std::size_t bytes)
{
    // Does nothing outside a read, when there is no manager; the test adds the caller's bytes to
    // the parser's live bytes without overflow, so with a 64 MiB ceiling and 60 MiB live, holding
    // 5 MiB is refused.
    if (m_memory && (bytes > m_memoryLimit || m_memory->GetLiveBytes() > m_memoryLimit - bytes))
    {
        m_heldPastBound = true;
        // Thrown from within a handler, this unwinds out of the parse into Parse's out-of-memory
        // catch, which reports the read as refused.
        throw xercesc::OutOfMemoryException();
    }
}

void CXmlStreamReader::Fail(const CUtf8String& text)
{
    std::fprintf(stderr, "%s\n", text.GetString());
    m_errorText = text;
}

bool CXmlStreamReader::Read(Source source, std::string_view fileOrBuffer, xercesc::ContentHandler& content,
                            xercesc::LexicalHandler* lexical, bool doNamespaces)
{
    // Every outcome flag and the text are cleared first so nothing survives from an earlier read.
    m_sawFatalError = false;
    m_refused = false;
    m_heldPastBound = false;
    m_errorText.Empty();
    std::size_t inputSize = fileOrBuffer.size();
    std::string path = "memBufInfo";
    if (source == Source::File)
    {
        path = std::string(fileOrBuffer);
        struct stat info = {};
        // A missing path is not refused here: its size counts as 0 and the file source fails to
        // open it, which the parser reports.
        const bool found = ::stat(path.c_str(), &info) == 0;
        if (found && !S_ISREG(info.st_mode))
        {
            m_refused = true;
            CUtf8String text;
            text.Format("Refused XML document \"%s\": it is not a regular file", path.c_str());
            Fail(text);
            return false;
        }
        inputSize = found && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }
    const std::size_t perInput = CXmlDocument::kLoadMemoryPerInputByte;
    // If base plus size times 32 would overflow, the ceiling becomes SIZE_MAX; otherwise a
    // 1,000-byte input gets 64 MiB plus 32,000 bytes, and an empty or missing file the 64 MiB
    // alone.
    const std::size_t limit = inputSize > (SIZE_MAX - CXmlDocument::kLoadMemoryBase) / perInput
                                  ? SIZE_MAX
                                  : CXmlDocument::kLoadMemoryBase + inputSize * perInput;
    // A new manager per read: whatever an abandoned read left allocated goes with the old one.
    m_memory = std::make_unique<CXmlMemoryManager>(limit);
    m_memoryLimit = limit;
    // The reader and everything it allocated are gone when Parse returns, so the manager can be
    // dropped right after.
    const bool read = Parse(source, fileOrBuffer, path, inputSize, content, lexical, doNamespaces);
    m_memory.reset();
    return read;
}

bool CXmlStreamReader::Parse(Source source, std::string_view fileOrBuffer, const std::string& path,
                             std::size_t inputSize, xercesc::ContentHandler& content,
                             xercesc::LexicalHandler* lexical, bool doNamespaces)
{
    try
    {
        // Declared before the reader, which refers to them until it goes.
        CSafeEntityResolver resolver;
        CXmlErrorHandler errorHandler;
        xercesc::SecurityManager securityManager;
        securityManager.setEntityExpansionLimit(CXmlDocument::EntityExpansionLimit(inputSize));
        std::unique_ptr<xercesc::InputSource> input;
        if (source == Source::File)
        {
            input = std::make_unique<CXmlFileInputSource>(path);
        }
        else
        {
            input = std::make_unique<xercesc::MemBufInputSource>(
                reinterpret_cast<const XMLByte*>(fileOrBuffer.data()), fileOrBuffer.size(), kMemBufId, false);
        }

        LimitedReader reader(CXmlDocument::kMaxElementDepth, m_memory.get());
        // No validation, and nothing a document names is fetched or read: not its DTD, entities
        // or schemas.
        reader.setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, doNamespaces);
        // Namespace declarations stay attributes, as in a parsed tree.
        reader.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
        reader.setFeature(xercesc::XMLUni::fgXercesSchema, false);
        reader.setFeature(xercesc::XMLUni::fgXercesLoadSchema, false);
        reader.setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader.setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager);
        reader.setXMLEntityResolver(&resolver);
        reader.setErrorHandler(&errorHandler);
        reader.setContentHandler(&content);
        if (lexical != nullptr)
        {
            reader.setLexicalHandler(lexical);
        }

        // Token by token, so that the depth is checked as the document goes.
        xercesc::XMLPScanToken token;
        // False when the parse could not begin or has already ended.
        bool more = reader.parseFirst(*input, token);
        // Checking the flag between tokens stops the read within one token of the refused element.
        while (more && !reader.GetDepthExceeded())
        {
            more = reader.parseNext(token);
        }
        if (reader.GetDepthExceeded())
        {
            // Ends the unfinished progressive parse so the scanner lets go of its input before the
            // reader goes.
            reader.parseReset(token);
            m_refused = true;
            CUtf8String text;
            text.Format("Refused XML document \"%s\": elements nested more than %u deep", path.c_str(),
                        CXmlDocument::kMaxElementDepth);
            Fail(text);
            return false;
        }
        // Taken before the expansion check, so an expansion refusal keeps whatever text the parser
        // reported for it.
        m_errorText = errorHandler.GetErrorText();
        if (reader.GetExpansionsExceeded())
        {
            m_refused = true;
            return false;
        }
        // A fatal error is reported here rather than by the return value: the handlers have
        // already seen everything before it.
        m_sawFatalError = errorHandler.GetSawFatalError();
        return true;
    }
    catch (const xercesc::OutOfMemoryException&)
    {
        // Either ceiling, the parser's own or the caller's through SetHeldBytes, means a refusal;
        // any other out-of-memory is the system failing an allocation.
        if (m_memory->GetLimitReached() || m_heldPastBound)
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
    catch (...)
    {
        std::fprintf(stderr, "An error occurred during parsing\n \n");
        m_errorText = "An error occurred during parsing";
    }
    // Every exception path reaches this line after setting its error text.
    return false;
}
