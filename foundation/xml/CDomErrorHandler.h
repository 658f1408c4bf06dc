#pragma once

// Serializer error handler: writes each problem to standard error, keeps the first error's message
// for the document's error text, and lets the writer go on.

#include <xercesc/dom/DOMErrorHandler.hpp>

#include "foundation/text/CUtf8String.h"

class CDomErrorHandler : public xercesc::DOMErrorHandler
{
public:
    CDomErrorHandler() = default;
    ~CDomErrorHandler() override = default;

    bool handleError(const xercesc::DOMError& domError) override;

    // The message of the first error or fatal error; empty when there was none.
    const CUtf8String& GetErrorText() const { return m_errorText; }

private:
    CUtf8String m_errorText;
};
