#pragma once

// The main frame's private messages on the UI thread, without a toolkit. Handlers register by
// message number; Send runs the handler on the UI thread and returns its result (a sender on
// another thread waits for it); Post is thread-safe, owns its text, and is handled later on the UI
// thread in the order of posting. The window layer only supplies the wake-up: a thread-safe call
// that makes the UI thread call Drain soon (the event loop is woken, never polled).
//
// A message without a handler is ignored (Send returns 0), so the frame runs while later
// features still have to register theirs.

#include "foundation/messaging/CFrameMessageQueue.h"
#include "foundation/messaging/IFrameMessagePort.h"
#include "foundation/text/CUtf8String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// A message as its handler receives it.
struct CFrameCall
{
    unsigned message = 0;
    std::intptr_t wParam = 0;
    // Sent messages only: a value (a tree item, a row index) or a pointer to the sender's object,
    // valid during the call. Posted messages carry their payload in the text.
    std::intptr_t lParam = 0;
    CUtf8String text;
};

using FrameMessageHandler = std::function<std::intptr_t(const CFrameCall&)>;

class CFrameMessageRouter final : public IFrameMessagePort
{
public:
    // Asks the UI thread to call Drain soon; called from any thread.
    using Wake = std::function<void()>;

    // Messages handled per Drain before the loop gets its turn again (and Drain is woken anew).
    static constexpr int kMaxMessagesPerDrain = 200;

    // The constructing thread is the UI thread.
    CFrameMessageRouter();
    ~CFrameMessageRouter() override;
    CFrameMessageRouter(const CFrameMessageRouter&) = delete;
    CFrameMessageRouter& operator=(const CFrameMessageRouter&) = delete;

    void SetWake(Wake wake);
    // Sees every message before its handler, on the UI thread (the test hook records them).
    using Observer = std::function<void(const CFrameCall&)>;
    void SetObserver(Observer observer);

    // UI thread. A later registration for the same number replaces the earlier one.
    void Register(unsigned message, FrameMessageHandler handler);
    bool HasHandler(unsigned message) const;

    // Runs the handler and returns its result; 0 without a handler. From another thread the call
    // is handed to the UI thread and waited for. Once the router is closed nothing runs and the
    // result is 0 (a pane torn down at shutdown may still report a change).
    std::intptr_t Send(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                       const CUtf8String& text = CUtf8String());

    using IFrameMessagePort::Post;
    // Thread-safe; false once the router is closed.
    bool Post(unsigned message, std::intptr_t wParam, const CUtf8String& text) override;

    // Runs `work` on the UI thread after everything posted before it; false once closed.
    bool CallOnUiThread(std::function<void()> work);
    // UI thread: runs `work` in a later drain than this one, so that the toolkit has a turn first
    // (long work in shares); false once closed.
    bool CallOnNextTurn(std::function<void()> work);

    // UI thread: handles what was posted, up to kMaxMessagesPerDrain messages.
    void Drain();
    // Messages and calls posted and not yet handled.
    std::size_t GetPendingCount() const;

    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    // Refuses new posts and sends (they return 0 at once, also those already waiting). What was
    // posted before is dropped. Called first at shutdown, so that no worker waits for a UI thread
    // that is about to wait for it.
    void Close();

private:
    // Calls queued for the UI thread travel through the queue under this number, so that they keep
    // their place among the posted messages; wParam is the call's key.
    static constexpr unsigned kQueuedCall = 0;

    std::intptr_t Dispatch(const CFrameCall& call);
    void WakeOnce();
    // Drain's part: up to kMaxMessagesPerDrain of what is queued.
    void DrainQueue();

    const std::thread::id m_uiThread;
    CFrameMessageQueue m_queue;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_wakePending{false};

    mutable std::mutex m_lock; // guards everything below
    Wake m_wake;
    Observer m_observer;
    std::unordered_map<unsigned, FrameMessageHandler> m_handlers;
    std::map<std::intptr_t, std::function<void()>> m_calls;
    // UI thread only: calls handed to the queue when the drain running now ends.
    std::vector<std::function<void()>> m_nextTurn;
    std::intptr_t m_nextCallKey = 1;
};
