/*
 * Counts how deeply open elements nest while the base DOM parser builds its tree, and sets a flag
 * that stays set once an element would go past the limit. The parse itself carries on; callers
 * read GetDepthExceeded.
 */
#include "foundation/CXmlDepthLimitedParser.h"

CXmlDepthLimitedParser::CXmlDepthLimitedParser(unsigned maxDepth, xercesc::MemoryManager* memory)
    : XercesDOMParser(nullptr, memory), m_maxDepth(maxDepth)
{
}

void CXmlDepthLimitedParser::startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                                          const XMLCh* const elemPrefix,
                                          const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                                          const XMLSize_t attrCount, const bool isEmpty, const bool isRoot)
{
    // With a limit of 2, the third nested element finds a depth of 2 here and sets the flag.
    if (m_depth + 1 > m_maxDepth)
    {
        m_depthExceeded = true;
    }
    // Empty elements never raise the count, so the flag keeps the nested endElement from lowering
    // it.
    if (isEmpty)
    {
        // The base class closes an empty element itself, through endElement.
        m_inEmptyElement = true;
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
    // The check against 0 keeps the unsigned count from wrapping.
    if (!m_inEmptyElement && m_depth > 0)
    {
        --m_depth;
    }
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}
