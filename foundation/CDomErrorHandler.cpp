/*
 * Reports each serializer problem on standard error, labelled by its severity, and always asks the
 * writer to continue.
 */
#include "foundation/CDomErrorHandler.h"

#include <cstdio>

#include <xercesc/dom/DOMError.hpp>

#include "foundation/CXmlString.h"

bool CDomErrorHandler::handleError(const xercesc::DOMError& domError)
{
    // Any severity other than warning or error gets the fatal label.
    const char* kind = "\nFatal Message: ";
    if (domError.getSeverity() == xercesc::DOMError::DOM_SEVERITY_WARNING)
    {
        kind = "\nWarning Message: ";
    }
    else if (domError.getSeverity() == xercesc::DOMError::DOM_SEVERITY_ERROR)
    {
        kind = "\nError Message: ";
    }
    CXmlString message(domError.getMessage());
    std::fprintf(stderr, "%s%s\n", kind, message.GetUtf8() != nullptr ? message.GetUtf8() : "");
    // Let the writer go on with the rest of the document.
    return true;
}
