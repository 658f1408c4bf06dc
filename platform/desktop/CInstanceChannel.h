#pragma once

// One running instance per user: the first start claims a lock file and listens on a local
// (Unix-domain) socket named after the instance GUID; a second start finds the lock taken, hands
// its request over the socket ("[restore]", or "[open("<path>")]" with the path's bytes as they
// are) and ends. The socket lives in $XDG_RUNTIME_DIR, else in a private folder of the user's own
// under the temporary folder.
//
// The lock decides who is first, so two first starts at the same moment never both listen, and a
// socket left by a crashed instance is removed by the next lock holder before it binds.

#include "foundation/text/CUtf8String.h"

#include <functional>
#include <memory>

struct CInstanceRequest
{
    bool restore = true; // no file: bring the running window forward
    CUtf8String path;    // a file handed over (restore false)
};

class CInstanceChannel
{
public:
    static constexpr const char* kInstanceName = "{B4D6F67B-AD91-4AA5-91AD-6FD1D85A1AF3}";
    // Longest request accepted; a path of any length a file system takes fits.
    static constexpr std::size_t kMaxRequestBytes = 1024 * 1024;

    enum class Role
    {
        First,  // this process listens
        Second, // another instance runs: hand over and end
        Alone,  // no channel could be set up: run as the first, without one
    };

    // Called on the listening thread for every request received.
    using RequestHandler = std::function<void(const CInstanceRequest&)>;

    CInstanceChannel();
    // Stops listening; the lock goes with the process.
    ~CInstanceChannel();
    CInstanceChannel(const CInstanceChannel&) = delete;
    CInstanceChannel& operator=(const CInstanceChannel&) = delete;

    // Takes the lock and listens (First), or finds the lock held (Second).
    Role Claim(const char* name = kInstanceName);
    // First only: starts the thread that answers second starts.
    bool StartListening(RequestHandler handler);
    void StopListening();

    // A second start's hand-over; waits up to `milliseconds` for the running instance to take the
    // request (it may still be setting up its socket). True when it did.
    static bool SendRequest(const CInstanceRequest& request, const char* name = kInstanceName,
                            unsigned milliseconds = 10000);

    // Where the lock and the socket live; empty when no safe folder can be had.
    static CUtf8String GetChannelFolder();
    static CUtf8String GetSocketPath(const char* name);

    // The request as sent, and read back; false for a text that is neither form.
    static std::string EncodeRequest(const CInstanceRequest& request);
    static bool DecodeRequest(const std::string& text, CInstanceRequest& out);

private:
    struct Listener;

    int m_lockFd = -1;
    int m_listenFd = -1;
    CUtf8String m_socketPath;
    std::unique_ptr<Listener> m_listener;
};
