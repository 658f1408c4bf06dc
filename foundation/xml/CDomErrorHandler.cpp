/*
 * Prints each serializer problem to standard error under a severity label and keeps the message of
 * the first error or fatal error. Warnings are printed but never kept, and the writer is always
 * told to go on.
 */
#include "foundation/xml/CDomErrorHandler.h"

#include <cstdio>

#include <xercesc/dom/DOMError.hpp>

#include "foundation/xml/CXmlString.h"

bool CDomErrorHandler::handleError(const xercesc::DOMError& domError)
{
    // Any severity other than warning or error, fatal included, gets this label.
    const char* kind = "\nFatal Message: ";
    const bool warning = domError.getSeverity() == xercesc::DOMError::DOM_SEVERITY_WARNING;
    if (warning)
    {
        kind = "\nWarning Message: ";
    }
    else if (domError.getSeverity() == xercesc::DOMError::DOM_SEVERITY_ERROR)
    {
        kind = "\nError Message: ";
    }
    CXmlString message(domError.getMessage());
    const char* text = message.GetUtf8() != nullptr ? message.GetUtf8() : "";
    std::fprintf(stderr, "%s%s\n", kind, text);
    // Only the first non-warning message is stored; later errors do not overwrite it.
    if (!warning && m_errorText.IsEmpty())
    {
        m_errorText = text;
    }
    // Let the writer go on with the rest of the document.
    return true;
}
