#pragma once

// A DOM parser that keeps count of element nesting, so that a progressive parse can stop a
// document nested deeper than its limit before the tree grows further.

#include <xercesc/parsers/XercesDOMParser.hpp>

class CXmlDepthLimitedParser : public xercesc::XercesDOMParser
{
public:
    CXmlDepthLimitedParser(unsigned maxDepth, xercesc::MemoryManager* memory);

    bool GetDepthExceeded() const { return m_depthExceeded; }

    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override;

private:
    unsigned m_maxDepth;
    unsigned m_depth = 0;
    bool m_inEmptyElement = false;
    bool m_depthExceeded = false;
};
