#pragma once

// The SMTP connection the mail path hands to the exchanger look-up: the look-up only needs to know
// whether an exchanger answers, and the mail path then sends through the host that did.

#include "foundation/text/CUtf8String.h"

class ISmtpConnection
{
public:
    virtual ~ISmtpConnection() = default;

    // Connects to `host` and waits for its greeting; true when the server greeted within
    // `timeoutMilliseconds`. A connection held from before is closed first.
    virtual bool Connect(const char* host, unsigned timeoutMilliseconds) = 0;
    virtual bool IsConnected() const = 0;
    virtual void Disconnect() = 0;
    // The host of the current connection; empty when not connected.
    virtual const CUtf8String& GetHost() const = 0;
    // Why the last Connect failed, as a person reads it; empty when it did not fail or the
    // connection cannot tell.
    virtual CUtf8String GetErrorText() const { return CUtf8String(); }
};
