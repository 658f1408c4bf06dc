#pragma once

#include "foundation/text/CUtf8String.h"

#include <cstdint>

// One message for the main frame. The text travels inside the message, so a worker never hands
// out a pointer into memory that it or the frame may free before the message is handled.
struct CFrameMessage
{
    unsigned message = 0;
    std::intptr_t wParam = 0;
    CUtf8String text;
};

// How work off the window thread reaches the main frame: posting never waits for the window.
class IFrameMessagePort
{
public:
    virtual ~IFrameMessagePort() = default;
    // Thread-safe; false when the message could not be queued (the port is closed).
    virtual bool Post(unsigned message, std::intptr_t wParam, const CUtf8String& text) = 0;
    bool Post(unsigned message, std::intptr_t wParam = 0) { return Post(message, wParam, CUtf8String()); }
};
