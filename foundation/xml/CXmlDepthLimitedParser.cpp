/*
 * Tracks element nesting and entity-expansion overruns as flags that the progressive parse loop
 * reads between tokens. startElement raises the depth before handing the element to the base
 * class, and endElement lowers it afterwards. An empty element never changes the depth. error
 * notes an expansion overrun and still passes every error on to the base class for its normal
 * reporting.
 */
#include "foundation/xml/CXmlDepthLimitedParser.h"

#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

CXmlDepthLimitedParser::CXmlDepthLimitedParser(unsigned maxDepth, xercesc::MemoryManager* memory)
    : XercesDOMParser(nullptr, memory), m_maxDepth(maxDepth)
{
}

void CXmlDepthLimitedParser::startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                          const XMLCh* const elemPrefix,
                                          const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                                          const XMLSize_t attrCount, const bool isEmpty, const bool isRoot)
{
    // Checked before counting, so with a limit of 3 the fourth nested element sets the flag. That
    // element is still built, and an empty element at that level also trips it. Stopping the parse
    // is left to the caller.
    if (m_depth + 1 > m_maxDepth)
    {
        m_depthExceeded = true;
    }
    if (isEmpty)
    {
        // The base class closes an empty element itself, through endElement.
        m_inEmptyElement = true;
        // The flag stays set around this call so that the endElement the base class issues from
        // inside it does not lower a depth that was never raised.
        XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
        m_inEmptyElement = false;
        return;
    }
    ++m_depth;
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
}

void CXmlDepthLimitedParser::endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                        const bool isRoot, const XMLCh* const elemPrefix)
{
    // The zero check keeps the unsigned counter from wrapping on an unmatched close.
    if (!m_inEmptyElement && m_depth > 0)
    {
        --m_depth;
    }
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

void CXmlDepthLimitedParser::error(const unsigned int errCode, const XMLCh* const msgDomain,
                                   const xercesc::XMLErrorReporter::ErrTypes errType,
                                   const XMLCh* const errorText, const XMLCh* const systemId,
                                   const XMLCh* const publicId, const XMLFileLoc lineNum,
                                   const XMLFileLoc colNum)
{
    // Only the expansion-limit code of the general XML error domain counts; the same number in
    // another domain means something else.
    if (errCode == xercesc::XMLErrs::EntityExpansionLimitExceeded && msgDomain != nullptr &&
        xercesc::XMLString::equals(msgDomain, xercesc::XMLUni::fgXMLErrDomain))
    {
        m_expansionsExceeded = true;
    }
    XercesDOMParser::error(errCode, msgDomain, errType, errorText, systemId, publicId, lineNum, colNum);
}
