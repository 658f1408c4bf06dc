#pragma once

// The engine's credential prompt in a program with a window: the web log-in may ask from any
// thread, but the dialog must run on the UI thread. A prompt from another thread is handed to the
// UI thread through the frame's router and the asking thread waits for the answer, at most
// `waitLimit`; a prompt that is not answered by then (or one that would have to wait behind other
// prompts that long) counts as cancelled and its dialog is ended. Prompts are shown one at a time.
// Once the frame closes (Detach, or its router closed) every prompt answers "cancelled" at once.

#include "ui/core/preferences/IUserPassDialogPort.h"
#include "web/ICredentialPromptPort.h"

#include <chrono>
#include <mutex>

class CFrameMessageRouter;

class CCredentialPromptRelay final : public ICredentialPromptPort
{
public:
    static constexpr std::chrono::minutes kDefaultWaitLimit{5};

    CCredentialPromptRelay(CFrameMessageRouter& router, IUserPassDialogPort& dialog,
                           std::chrono::milliseconds waitLimit = kDefaultWaitLimit);
    CCredentialPromptRelay(const CCredentialPromptRelay&) = delete;
    CCredentialPromptRelay& operator=(const CCredentialPromptRelay&) = delete;

    bool PromptUserPass(const CUtf8String& title, CUtf8String& user, CUtf8String& password) override;

    // The frame is closing: the router is never used again.
    void Detach();

private:
    bool PromptFromWorker(const CUtf8String& title, CUtf8String& user, CUtf8String& password);

    IUserPassDialogPort& m_dialog;
    const std::chrono::milliseconds m_waitLimit;
    // One prompt at a time; a worker waits its turn within its limit.
    std::timed_mutex m_turn;
    std::mutex m_lock; // guards m_router
    CFrameMessageRouter* m_router;
};
