#pragma once

// Serializer error handler: writes each problem to standard error and lets the writer go on.

#include <xercesc/dom/DOMErrorHandler.hpp>

class CDomErrorHandler : public xercesc::DOMErrorHandler
{
public:
    CDomErrorHandler() = default;
    ~CDomErrorHandler() override = default;

    bool handleError(const xercesc::DOMError& domError) override;
};
