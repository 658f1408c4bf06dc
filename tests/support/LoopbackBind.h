#pragma once

namespace httplib
{
class Server;
}

namespace quenlark::test
{

// Binds an httplib server to 127.0.0.1 on an ephemeral port and returns the port (-1 on failure).
// The library listens with a backlog of 5: a burst of parallel clients then overflows it, and each
// dropped connection attempt costs a one-second SYN retransmission. The listener is given a deep
// backlog, and replies go out without waiting for delayed acknowledgements.
int BindLoopback(httplib::Server& server);

// A port on 127.0.0.1 that was free a moment ago, for a listener that must be told its port.
int FreeLoopbackPort();

} // namespace quenlark::test
