#pragma once

// Message boxes recorded instead of shown, installed as the process's message-box port for the
// object's lifetime (the one installed before comes back when it goes). A question (Yes/No) takes
// the next answer a test queued, and once the queue is empty the standing answer (Yes unless set);
// every other box answers OK. Worker threads may show boxes while the test reads them.

#include "foundation/desktop/IMessageBoxPort.h"
#include "ui/core/common/MessageBoxStyles.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quenlark::test
{

class RecordingMessageBox final : public IMessageBoxPort
{
public:
    RecordingMessageBox() : m_previous(&GetMessageBoxPort()) { SetMessageBoxPort(this); }
    ~RecordingMessageBox() override
    {
        if (&GetMessageBoxPort() == this)
            SetMessageBoxPort(m_previous);
    }
    RecordingMessageBox(const RecordingMessageBox&) = delete;
    RecordingMessageBox& operator=(const RecordingMessageBox&) = delete;

    int Show(const char* text, const char*, unsigned style) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_texts.emplace_back(text != nullptr ? text : "");
        m_styles.push_back(style);
        if ((style & kMessageBoxButtonMask) != kMessageBoxYesNo)
            return kMessageBoxResultOk;
        if (m_answers.empty())
            return m_questionAnswer;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    // The texts shown so far, the first one first.
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_texts;
    }
    // Their styles (buttons and icon), in the same order.
    std::vector<unsigned> Styles() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_styles;
    }
    // Forgets what was shown (queued answers stay).
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_texts.clear();
        m_styles.clear();
    }
    // The answer to the next question not answered yet by an earlier queued one.
    void QueueAnswer(int answer)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers.push_back(answer);
    }
    // The answer to every question once the queue is empty.
    void SetQuestionAnswer(int answer)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_questionAnswer = answer;
    }

private:
    IMessageBoxPort* m_previous;
    mutable std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::vector<unsigned> m_styles;
    std::deque<int> m_answers;
    int m_questionAnswer = kMessageBoxResultYes;
};

} // namespace quenlark::test
