/*
 * Reports Xerces parse problems: errors and fatal errors are printed to standard error through
 * Report and set a flag that callers read with GetSawErrors, while warnings are dropped. Only
 * resetErrors clears the flag, so a handler reused across parses keeps it set until reset.
 */
#include "foundation/CXmlErrorHandler.h"

#include <cstdio>

#include <xercesc/sax/SAXParseException.hpp>

#include "foundation/CXmlString.h"

namespace
{

void Report(const char* kind, const xercesc::SAXParseException& exc)
{
    CXmlString systemId(exc.getSystemId());
    CXmlString message(exc.getMessage());
    // A null UTF-8 conversion prints as empty text, so printf never receives a null string.
    std::fprintf(stderr, "%s at file \"%s\", line %llu, column %llu\n   Message: %s\n", kind,
                 systemId.GetUtf8() != nullptr ? systemId.GetUtf8() : "",
                 static_cast<unsigned long long>(exc.getLineNumber()),
                 static_cast<unsigned long long>(exc.getColumnNumber()),
                 message.GetUtf8() != nullptr ? message.GetUtf8() : "");
}

} // namespace

void CXmlErrorHandler::warning(const xercesc::SAXParseException&) {}

void CXmlErrorHandler::error(const xercesc::SAXParseException& exc)
{
    m_sawErrors = true;
    Report("Error", exc);
}

void CXmlErrorHandler::fatalError(const xercesc::SAXParseException& exc)
{
    m_sawErrors = true;
    Report("Fatal Error", exc);
}

void CXmlErrorHandler::resetErrors()
{
    m_sawErrors = false;
}
