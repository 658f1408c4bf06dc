#pragma once

// A wrapper around one DOM node. Wrappers handed out by the node operations are heap objects that
// the caller gives back with Release(). A wrapper never frees the node it holds: every node belongs
// to its document and goes when the document goes.

#include <cstdint>
#include <memory>

#include <xercesc/dom/DOMNode.hpp>

#include "foundation/text/CUtf8String.h"
#include "foundation/xml/CXercesPlatformGuard.h"

class CXmlNode : public CXercesPlatformGuard
{
public:
    static constexpr std::uint16_t kNoNodeType = 0xFFFF;

    CXmlNode();
    explicit CXmlNode(xercesc::DOMNode* node);
    // Holds a deep clone of the other wrapper's node (owned by the same document, not attached).
    CXmlNode(const CXmlNode& other);
    CXmlNode& operator=(const CXmlNode& other);
    // Takes the other wrapper's node and leaves it empty.
    CXmlNode(CXmlNode&& other);
    CXmlNode& operator=(CXmlNode&& other);
    ~CXmlNode() override;

    // Deletes this wrapper (never the node).
    virtual void Release();

    xercesc::DOMNode* GetNode() const { return m_node; }
    // Returns the node and leaves the wrapper empty.
    xercesc::DOMNode* Detach();

    // Text content of the node and all its descendants; null when there is no node.
    const char16_t* GetText() const;
    // DOM node type - 1 (0 element, 1 attribute, 2 text, ...); kNoNodeType without a node.
    std::uint16_t GetNodeType() const;
    const char16_t* GetNodeName() const;
    const char16_t* GetNodeValue() const;
    // "element", "attribute", "text", ...; "" without a node.
    const char* GetNodeTypeString() const;

    // out = new wrapper; 0, or 1 with out null when there is no node or nothing to return.
    int GetFirstChild(CXmlNode*& out) const;
    int GetNextSibling(CXmlNode*& out) const;

    // Attribute value of an element node ("" when the attribute is absent); null when there is no
    // node or it is not an element.
    const char16_t* GetAttribute(const char16_t* name) const;

    // UTF-8 forms for readers; empty when there is no node, attribute or text.
    CUtf8String GetAttributeText(const char* name) const;
    CUtf8String GetTextUtf8() const;
    CUtf8String GetNodeNameUtf8() const;

    // DOM tree operations on the wrapped node: 0 with a new wrapper of the returned node, or 1 (out
    // null) when there is no node or the DOM refuses the operation.
    int AppendChild(const CXmlNode& newChild, CXmlNode*& out);
    int InsertBefore(const CXmlNode& newChild, const CXmlNode* refChild, CXmlNode*& out);
    int RemoveChild(const CXmlNode& oldChild, CXmlNode*& out);
    int ReplaceChild(const CXmlNode& newChild, const CXmlNode& oldChild, CXmlNode*& out);
    int CloneNode(bool deep, CXmlNode*& out) const;
    bool HasChildNodes() const;

protected:
    xercesc::DOMNode* m_node = nullptr;
};

// For holding wrappers handed out by the node operations.
struct CXmlNodeReleaser
{
    void operator()(CXmlNode* node) const
    {
        if (node != nullptr)
        {
            node->Release();
        }
    }
};
using CXmlNodePtr = std::unique_ptr<CXmlNode, CXmlNodeReleaser>;
