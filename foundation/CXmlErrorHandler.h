#pragma once

// Parser error handler: writes errors and fatal errors to standard error and remembers that it saw
// one. Warnings are ignored.

#include <xercesc/sax/ErrorHandler.hpp>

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

private:
    bool m_sawErrors = false;
};
