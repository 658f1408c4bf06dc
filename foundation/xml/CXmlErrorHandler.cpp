/*
 * Collects the parser's problems for one load: each error and fatal error is written to standard
 * error and recorded, warnings are dropped, and the loader reads the flags and the kept text once
 * the parse has ended.
 */
#include "foundation/xml/CXmlErrorHandler.h"

#include <cstdio>

#include <xercesc/sax/SAXParseException.hpp>

#include "foundation/xml/CXmlString.h"

namespace
{

// Writes the problem to standard error and returns "line L, column C: message".
CUtf8String Report(const char* kind, const xercesc::SAXParseException& exc)
{
    CXmlString systemId(exc.getSystemId());
    CXmlString message(exc.getMessage());
    const char* text = message.GetUtf8() != nullptr ? message.GetUtf8() : "";
    // Widened to unsigned long long so the %llu conversions match whatever width the library's
    // line type has.
    const auto line = static_cast<unsigned long long>(exc.getLineNumber());
    const auto column = static_cast<unsigned long long>(exc.getColumnNumber());
    std::fprintf(stderr, "%s at file \"%s\", line %llu, column %llu\n   Message: %s\n", kind,
                 systemId.GetUtf8() != nullptr ? systemId.GetUtf8() : "", line, column, text);
    CUtf8String where;
    where.Format("line %llu, column %llu: ", line, column);
    where << text;
    return where;
}

} // namespace

void CXmlErrorHandler::warning(const xercesc::SAXParseException&) {}

void CXmlErrorHandler::error(const xercesc::SAXParseException& exc)
{
    CUtf8String text = Report("Error", exc);
    // Only the first plain error's text is kept; later ones still go to standard error.
    if (!m_sawErrors)
    {
        m_errorText = text;
    }
    m_sawErrors = true;
}

void CXmlErrorHandler::fatalError(const xercesc::SAXParseException& exc)
{
    CUtf8String text = Report("Fatal Error", exc);
    // A fatal error outranks any earlier plain error, so it replaces that text unless a fatal one
    // was already kept.
    if (!m_sawFatalError)
    {
        m_errorText = text;
    }
    m_sawErrors = true;
    m_sawFatalError = true;
}

void CXmlErrorHandler::resetErrors()
{
    m_sawErrors = false;
    m_sawFatalError = false;
    m_errorText.Empty();
}
