#pragma once

// The feed store: holds the channel and items of the feed in hand, with the status and error text
// of the last failure. This part covers the records and the feed parsers (CFeedStoreParsing.cpp);
// the list-database side joins it in the same class.

#include <cstdint>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "feeds/CFeedChannel.h"
#include "feeds/CFeedItem.h"
#include "foundation/CDiskFile.h"
#include "foundation/CUtf8String.h"
#include "foundation/CXmlNode.h"

class CFeedStore
{
public:
    // Status values: what went wrong last.
    static constexpr std::uint16_t kStatusOk = 0;
    static constexpr std::uint16_t kStatusDownloadFailed = 1;
    static constexpr std::uint16_t kStatusParseFailed = 2;
    static constexpr std::uint16_t kStatusConnectionFailed = 3;
    static constexpr std::uint16_t kStatusStatementFailed = 4;

    CFeedStore();
    CFeedStore(const CFeedStore&) = delete;
    CFeedStore& operator=(const CFeedStore&) = delete;
    virtual ~CFeedStore();

    // Status, channel-inserted mark and parse depth back to 0; channel cleared, items dropped.
    void Reset();

    CFeedChannel& GetChannel() { return m_channel; }
    const CFeedChannel& GetChannel() const { return m_channel; }
    std::vector<CFeedItem>& GetItems() { return m_items; }
    const std::vector<CFeedItem>& GetItems() const { return m_items; }
    int GetChannelInserted() const { return m_channelInserted; }
    std::uint16_t GetStatus() const { return m_status; }
    const CUtf8String& GetErrorText() const { return m_errorText; }
    int GetParseDepth() const { return m_parseDepth; }

    // Feed parsing. ParseFile reads RSS 0.9x/2.0, RSS 1.0 (RDF) and Atom files into the channel and
    // appends the items in document order. False when the file is missing (nothing changed) or
    // cannot be parsed (status kStatusParseFailed and the error text, shown when showErrors).
    bool ParseFile(CDiskFile& file, bool showErrors);
    // Dispatches on the root element's name (any case); other roots are ignored. Takes ownership of
    // the root wrapper and releases it.
    void ParseDocument(CXmlNode* root);
    void ParseRssChannel(CXmlNode* node);
    void ParseRssItem(CXmlNode* item);
    void ParseImage(CXmlNode* image);
    void ParseRdfDocument(CXmlNode* root);
    void ParseRdfChannel(CXmlNode* node);
    void ParseRdfItem(CXmlNode* item);
    void ParseAtomFeed(CXmlNode* node);
    void ParseAtomEntry(CXmlNode* entry);
    void AddItem(const CFeedItem& item);

private:
    using ChannelVisitor = void (CFeedStore::*)(xercesc::DOMElement* element);

    // The channel-level walk shared by the three kinds: every node below `start`, in document
    // order, with the depth counter one higher per level. Iterative, so that a deeply nested
    // document cannot exhaust the stack.
    void WalkChannel(xercesc::DOMNode* start, ChannelVisitor visit);
    void VisitRssElement(xercesc::DOMElement* element);
    void VisitRdfElement(xercesc::DOMElement* element);
    void VisitAtomElement(xercesc::DOMElement* element);
    void SetParseFailed(bool showErrors);

    CFeedChannel m_channel;
    std::vector<CFeedItem> m_items;
    int m_channelInserted = 0;
    std::uint16_t m_status = kStatusOk;
    CUtf8String m_errorText;
    int m_parseDepth = 0;
};
