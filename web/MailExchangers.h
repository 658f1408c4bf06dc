#pragma once

// Direct delivery without a configured SMTP server: find the mail exchangers of the recipient's
// domain in the DNS (libresolv) and connect to the first one that answers. Exchangers are tried
// in preference order, the lowest value first; exchangers of equal preference keep the order of
// the answer.

#include "foundation/text/CUtf8String.h"
#include "web/ISmtpConnection.h"

#include <vector>

// Look-up results, in the customary numbering of DNS API status codes (an error answer from the
// server is 9000 plus its DNS response code).
namespace DnsStatus
{
constexpr int kSuccess = 0;
constexpr int kInvalidName = 123;    // empty domain, or not a DNS name (too long, empty label)
constexpr int kTimeout = 1460;       // no name server answered
constexpr int kFormatError = 9001;   // the server could not read the query
constexpr int kServerFailure = 9002; // the server failed to answer
constexpr int kNameError = 9003;     // no such name
constexpr int kNotImplemented = 9004;
constexpr int kRefused = 9005;
constexpr int kNoRecords = 9501; // the name exists but has no MX record
constexpr int kBadPacket = 9502; // the answer could not be read
} // namespace DnsStatus

// Fills `hosts` with the exchanger names of `domain` in preference order and returns the DNS
// status; any status other than kSuccess leaves `hosts` empty. An exchanger named "." (the domain
// takes no mail) is left out.
int LookupMailExchangers(const char16_t* domain, std::vector<CUtf8String>& hosts);

// Looks up the exchangers of `domain` and tries `connection.Connect` on each in turn, allowing
// each one `timeoutMilliseconds`; 1 for the first that connects, 0 when none does or there is none.
int ConnectToMailExchanger(ISmtpConnection& connection, const char16_t* domain, unsigned timeoutMilliseconds);

// For tests: sends every later look-up to one IPv4 name server at `address` and UDP `port` instead
// of the system's; a null address goes back to the system's name servers.
void SetMailExchangerNameServer(const char* address, unsigned short port);
