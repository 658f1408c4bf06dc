#pragma once

// A DOM parser that keeps count of element nesting, so that a progressive parse can stop a
// document nested deeper than its limit before the tree grows further, that notes when the
// document ran past the entity expansions its security manager allows, and that tells which node
// it is still filling.

#include <xercesc/parsers/XercesDOMParser.hpp>

class CXmlDepthLimitedParser : public xercesc::XercesDOMParser
{
public:
    CXmlDepthLimitedParser(unsigned maxDepth, xercesc::MemoryManager* memory);

    bool GetDepthExceeded() const { return m_depthExceeded; }
    // The innermost node the parser has opened and not closed (the document node between elements).
    const xercesc::DOMNode* GetOpenNode() const { return fCurrentParent; }
    bool GetExpansionsExceeded() const { return m_expansionsExceeded; }

    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override;
    void error(const unsigned int errCode, const XMLCh* const msgDomain,
               const xercesc::XMLErrorReporter::ErrTypes errType, const XMLCh* const errorText,
               const XMLCh* const systemId, const XMLCh* const publicId, const XMLFileLoc lineNum,
               const XMLFileLoc colNum) override;

private:
    unsigned m_maxDepth;
    unsigned m_depth = 0;
    bool m_inEmptyElement = false;
    bool m_depthExceeded = false;
    bool m_expansionsExceeded = false;
};
