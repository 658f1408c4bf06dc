#include "ui/core/preferences/CCredentialPromptRelay.h"

#include "ui/core/frame/CFrameMessageRouter.h"

#include <condition_variable>
#include <memory>

namespace
{

// One prompt handed to the UI thread, shared by the waiting worker and the queued call.
struct CPendingPrompt
{
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    bool accepted = false;
    bool abandoned = false; // the worker stopped waiting
    bool shown = false;     // the dialog is up
    CUtf8String title;
    CUtf8String user;
    CUtf8String password;
};

// Wakes the worker once the queued call is gone: run, or dropped unrun when the router closed.
struct CAnswerWhenGone
{
    explicit CAnswerWhenGone(std::shared_ptr<CPendingPrompt> pending) : prompt(std::move(pending)) {}
    CAnswerWhenGone(const CAnswerWhenGone&) = delete;
    CAnswerWhenGone& operator=(const CAnswerWhenGone&) = delete;

    std::shared_ptr<CPendingPrompt> prompt;

    ~CAnswerWhenGone()
    {
        std::lock_guard<std::mutex> hold(prompt->lock);
        prompt->answered = true;
        prompt->done.notify_all();
    }
};

} // namespace

CCredentialPromptRelay::CCredentialPromptRelay(CFrameMessageRouter& router, IUserPassDialogPort& dialog,
                                               std::chrono::milliseconds waitLimit)
    : m_dialog(dialog), m_waitLimit(waitLimit), m_router(&router)
{
}

void CCredentialPromptRelay::Detach()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_router = nullptr;
}

bool CCredentialPromptRelay::PromptUserPass(const CUtf8String& title, CUtf8String& user,
                                            CUtf8String& password)
{
    bool onUiThread = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_router == nullptr)
            return false;
        onUiThread = m_router->IsUiThread();
    }
    if (!onUiThread)
        return PromptFromWorker(title, user, password);
    CUtf8String enteredUser = user;
    CUtf8String enteredPassword;
    if (!m_dialog.Run(title, enteredUser, enteredPassword))
        return false;
    user = enteredUser;
    password = enteredPassword;
    return true;
}

bool CCredentialPromptRelay::PromptFromWorker(const CUtf8String& title, CUtf8String& user,
                                              CUtf8String& password)
{
    const auto deadline = std::chrono::steady_clock::now() + m_waitLimit;
    std::unique_lock<std::timed_mutex> turn(m_turn, std::defer_lock);
    if (!turn.try_lock_until(deadline))
        return false;

    auto prompt = std::make_shared<CPendingPrompt>();
    prompt->title = title;
    prompt->user = user;
    // The queued call is the guard's only owner.
    auto show = [this, guard = std::make_shared<CAnswerWhenGone>(prompt)]() {
        const std::shared_ptr<CPendingPrompt> pending = guard->prompt;
        CUtf8String enteredUser;
        {
            std::lock_guard<std::mutex> hold(pending->lock);
            if (pending->abandoned)
                return;
            pending->shown = true;
            enteredUser = pending->user;
        }
        CUtf8String enteredPassword;
        const bool accepted = m_dialog.Run(pending->title, enteredUser, enteredPassword);
        std::lock_guard<std::mutex> hold(pending->lock);
        pending->shown = false;
        pending->accepted = accepted;
        pending->user = enteredUser;
        pending->password = enteredPassword;
    };
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_router == nullptr || !m_router->CallOnUiThread(std::move(show)))
            return false;
    }

    std::unique_lock<std::mutex> hold(prompt->lock);
    if (!prompt->done.wait_until(hold, deadline, [&prompt] { return prompt->answered; }))
    {
        // Given up: a dialog not shown yet never comes up, one that is shown is ended. The end is
        // queued before any later prompt, so it can only end this one.
        prompt->abandoned = true;
        const bool shown = prompt->shown;
        hold.unlock();
        std::lock_guard<std::mutex> routerHold(m_lock);
        if (shown && m_router != nullptr)
            m_router->CallOnUiThread([this]() { m_dialog.EndShown(); });
        return false;
    }
    if (!prompt->accepted)
        return false;
    user = prompt->user;
    password = prompt->password;
    return true;
}
