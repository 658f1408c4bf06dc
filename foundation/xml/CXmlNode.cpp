/*
 * Wraps single DOM nodes for callers that work with integer status codes: navigation and tree
 * operations go through Wrap, which hands out a fresh wrapper the caller must Release, and DOM
 * exceptions become status 1 or a null result. Copying a wrapper deep-clones its node within the
 * same document, moving hands the pointer over, and neither ever frees a node.
 */
#include "foundation/xml/CXmlNode.h"

#include <xercesc/dom/DOMElement.hpp>

#include "foundation/xml/CXmlString.h"

using xercesc::DOMNode;

namespace
{

// Hands out a new wrapper of `node`, or reports 1 when there is none.
int Wrap(DOMNode* node, CXmlNode*& out)
{
    // A null node gives null out and status 1, so "no first child" or "no next sibling" reads the
    // same as a failure.
    out = node != nullptr ? new CXmlNode(node) : nullptr;
    return out != nullptr ? 0 : 1;
}

CUtf8String ToUtf8(const char16_t* text)
{
    CUtf8String result;
    if (text != nullptr)
    {
        result.AssignWide(text);
    }
    return result;
}

// Null for no node, and for a node the DOM cannot clone (a document).
DOMNode* DeepClone(const DOMNode* node)
{
    try
    {
        // cloneNode throws for nodes the DOM will not clone; catching everything turns such a copy
        // into an empty wrapper.
        return node != nullptr ? node->cloneNode(true) : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

CXmlNode::CXmlNode() = default;

CXmlNode::CXmlNode(DOMNode* node) : m_node(node) {}

CXmlNode::CXmlNode(const CXmlNode& other) : CXercesPlatformGuard(other), m_node(DeepClone(other.m_node)) {}

CXmlNode& CXmlNode::operator=(const CXmlNode& other)
{
    if (this != &other)
    {
        // The previously held node is only dropped: it stays in its document and goes with it.
        m_node = DeepClone(other.m_node);
    }
    return *this;
}

CXmlNode::CXmlNode(CXmlNode&& other) : CXercesPlatformGuard(other), m_node(other.Detach()) {}

CXmlNode& CXmlNode::operator=(CXmlNode&& other)
{
    if (this != &other)
    {
        m_node = other.Detach();
    }
    return *this;
}

CXmlNode::~CXmlNode() = default;

void CXmlNode::Release()
{
    delete this;
}

DOMNode* CXmlNode::Detach()
{
    DOMNode* node = m_node;
    m_node = nullptr;
    return node;
}

const char16_t* CXmlNode::GetText() const
{
    if (m_node == nullptr)
    {
        return nullptr;
    }
    try
    {
        // Text gathering walks every descendant; any exception from the DOM gives null, the same
        // as having no node.
        return m_node->getTextContent();
    }
    catch (...)
    {
        return nullptr;
    }
}

std::uint16_t CXmlNode::GetNodeType() const
{
    // DOM node types are numbered from 1 (element is 1), so subtracting 1 makes element 0 and
    // matches the indexes of kNames below.
    return m_node != nullptr ? static_cast<std::uint16_t>(m_node->getNodeType() - 1) : kNoNodeType;
}

const char16_t* CXmlNode::GetNodeName() const
{
    return m_node != nullptr ? m_node->getNodeName() : nullptr;
}

const char16_t* CXmlNode::GetNodeValue() const
{
    return m_node != nullptr ? m_node->getNodeValue() : nullptr;
}

const char* CXmlNode::GetNodeTypeString() const
{
    static const char* const kNames[] = {"element",
                                         "attribute",
                                         "text",
                                         "cdata section",
                                         "entity reference",
                                         "entity",
                                         "processing instruction",
                                         "comment",
                                         "document",
                                         "document type",
                                         "document fragment",
                                         "notation"};
    const std::uint16_t type = GetNodeType();
    // kNoNodeType is 0xFFFF, far past the table's twelve entries, so a wrapper without a node
    // falls to "".
    return type < sizeof(kNames) / sizeof(kNames[0]) ? kNames[type] : "";
}

int CXmlNode::GetFirstChild(CXmlNode*& out) const
{
    return Wrap(m_node != nullptr ? m_node->getFirstChild() : nullptr, out);
}

int CXmlNode::GetNextSibling(CXmlNode*& out) const
{
    return Wrap(m_node != nullptr ? m_node->getNextSibling() : nullptr, out);
}

const char16_t* CXmlNode::GetAttribute(const char16_t* name) const
{
    // The type check is what makes the cast below valid; attribute, text and other nodes have no
    // attributes to ask.
    if (m_node == nullptr || name == nullptr || m_node->getNodeType() != DOMNode::ELEMENT_NODE)
    {
        return nullptr;
    }
    return static_cast<const xercesc::DOMElement*>(m_node)->getAttribute(name);
}

CUtf8String CXmlNode::GetAttributeText(const char* name) const
{
    CXmlString wideName(name);
    return ToUtf8(GetAttribute(wideName.GetUnicode()));
}

CUtf8String CXmlNode::GetTextUtf8() const
{
    return ToUtf8(GetText());
}

CUtf8String CXmlNode::GetNodeNameUtf8() const
{
    return ToUtf8(GetNodeName());
}

int CXmlNode::AppendChild(const CXmlNode& newChild, CXmlNode*& out)
{
    // out is cleared first so every failing path, a caught exception included, leaves it null.
    out = nullptr;
    if (m_node == nullptr || newChild.m_node == nullptr)
    {
        return 1;
    }
    try
    {
        // The DOM returns the appended node itself, so on success out wraps newChild's node; a
        // child from another document, a read-only parent or an ancestor of the parent throws and
        // gives 1.
        return Wrap(m_node->appendChild(newChild.m_node), out);
    }
    catch (...)
    {
        return 1;
    }
}

int CXmlNode::InsertBefore(const CXmlNode& newChild, const CXmlNode* refChild, CXmlNode*& out)
{
    out = nullptr;
    if (m_node == nullptr || newChild.m_node == nullptr)
    {
        return 1;
    }
    try
    {
        return Wrap(m_node->insertBefore(newChild.m_node, refChild != nullptr ? refChild->m_node : nullptr),
                    out);
    }
    catch (...)
    {
        return 1;
    }
}

int CXmlNode::RemoveChild(const CXmlNode& oldChild, CXmlNode*& out)
{
    out = nullptr;
    if (m_node == nullptr || oldChild.m_node == nullptr)
    {
        return 1;
    }
    try
    {
        // The removed node leaves the tree but stays owned by its document; out wraps it so it can
        // be placed elsewhere.
        return Wrap(m_node->removeChild(oldChild.m_node), out);
    }
    catch (...)
    {
        return 1;
    }
}

int CXmlNode::ReplaceChild(const CXmlNode& newChild, const CXmlNode& oldChild, CXmlNode*& out)
{
    out = nullptr;
    if (m_node == nullptr || newChild.m_node == nullptr || oldChild.m_node == nullptr)
    {
        return 1;
    }
    try
    {
        // The DOM returns the replaced node, so out wraps oldChild's node, now out of the tree.
        return Wrap(m_node->replaceChild(newChild.m_node, oldChild.m_node), out);
    }
    catch (...)
    {
        return 1;
    }
}

int CXmlNode::CloneNode(bool deep, CXmlNode*& out) const
{
    out = nullptr;
    if (m_node == nullptr)
    {
        return 1;
    }
    try
    {
        // A shallow clone copies the node and, for an element, its attributes, but none of its
        // children.
        return Wrap(m_node->cloneNode(deep), out);
    }
    catch (...)
    {
        return 1;
    }
}

bool CXmlNode::HasChildNodes() const
{
    return m_node != nullptr && m_node->hasChildNodes();
}
