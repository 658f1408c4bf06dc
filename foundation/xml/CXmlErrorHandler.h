#pragma once

// Parser error handler: writes errors and fatal errors to standard error and remembers that it saw
// one, and the text of the one that matters most (the fatal error, else the first error) with its
// line and column. Warnings are ignored.

#include <xercesc/sax/ErrorHandler.hpp>

#include "foundation/text/CUtf8String.h"

class CXmlErrorHandler : public xercesc::ErrorHandler
{
public:
    CXmlErrorHandler() = default;
    ~CXmlErrorHandler() override = default;

    void warning(const xercesc::SAXParseException& exc) override;
    void error(const xercesc::SAXParseException& exc) override;
    void fatalError(const xercesc::SAXParseException& exc) override;
    void resetErrors() override;

    bool GetSawErrors() const { return m_sawErrors; }
    // The parser stopped at a fatal error: the document ends where it was found.
    bool GetSawFatalError() const { return m_sawFatalError; }
    // "line L, column C: message"; empty without errors.
    const CUtf8String& GetErrorText() const { return m_errorText; }

private:
    bool m_sawErrors = false;
    bool m_sawFatalError = false;
    CUtf8String m_errorText;
};
