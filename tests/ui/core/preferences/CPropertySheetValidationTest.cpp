#include "ui/core/preferences/CPropertySheetValidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A page that may or may not be left and writes what it was asked into a shared log: "c1" for the
// silent question to page 1, "k1" for page 1 being left (and telling the user why it refuses).
class LoggingPage final : public IPropertySheetPage
{
public:
    LoggingPage(int index, std::string& log) : m_index(index), m_log(log) {}

    bool CanKillActive() override
    {
        m_log += "c" + std::to_string(m_index) + " ";
        return leavable;
    }
    bool OnKillActive() override
    {
        m_log += "k" + std::to_string(m_index) + " ";
        if (whileAsked)
            whileAsked();
        return leavable;
    }

    bool leavable = true;
    std::function<void()> whileAsked;

private:
    int m_index;
    std::string& m_log;
};

class CPropertySheetValidationTest : public ::testing::Test
{
protected:
    void MakePages(int count)
    {
        for (int n = 0; n < count; ++n)
        {
            m_pages.push_back(std::make_unique<LoggingPage>(n, m_log));
            m_validation.AddPage(m_pages.back().get());
        }
    }
    // OK with the pages `refusing` refusing: its outcome and, in the log, the page brought to the
    // front ("show2") among the questions.
    bool Ok(const std::vector<int>& refusing)
    {
        for (std::size_t n = 0; n < m_pages.size(); ++n)
            m_pages[n]->leavable = true;
        for (int page : refusing)
            m_pages[static_cast<std::size_t>(page)]->leavable = false;
        m_log.clear();
        return m_validation.TryOk([this](int page) { m_log += "show" + std::to_string(page) + " "; });
    }

    std::string m_log;
    std::vector<std::unique_ptr<LoggingPage>> m_pages;
    CPropertySheetValidation m_validation;
};

} // namespace

TEST_F(CPropertySheetValidationTest, OkAsksEveryPageInOrderAndTheFirstRefusingOneComesToTheFrontAndSaysWhy)
{
    MakePages(4);
    struct Case
    {
        std::vector<int> refusing;
        bool ok;
        const char* log;
    };
    const Case cases[] = {
        {{}, true, "c0 c1 c2 c3 "},
        {{2}, false, "c0 c1 c2 show2 k2 "},
        {{3, 1}, false, "c0 c1 show1 k1 "},
        {{0, 1, 2, 3}, false, "c0 show0 k0 "},
    };
    for (const Case& row : cases)
    {
        EXPECT_EQ(row.ok, Ok(row.refusing)) << row.log;
        EXPECT_EQ(row.log, m_log);
    }
}

TEST_F(CPropertySheetValidationTest, ChoosingAnotherPageAsksOnlyThePageInFrontAndOnlyOnce)
{
    MakePages(2);
    m_pages[1]->leavable = false;
    EXPECT_TRUE(m_validation.MayLeave(0));
    EXPECT_FALSE(m_validation.MayLeave(1));
    EXPECT_EQ("k0 k1 ", m_log);

    // A node without a page, or none, is left without a question.
    m_log.clear();
    EXPECT_TRUE(m_validation.MayLeave(-1));
    EXPECT_TRUE(m_validation.MayLeave(2));
    EXPECT_EQ("", m_log);

    // A change asked while the page is still answering goes through without asking it again.
    bool nested = false;
    m_pages[1]->whileAsked = [&] { nested = m_validation.MayLeave(1); };
    EXPECT_FALSE(m_validation.MayLeave(1));
    EXPECT_TRUE(nested);
    EXPECT_EQ("k1 ", m_log);
    m_pages[1]->whileAsked = nullptr;
    EXPECT_FALSE(m_validation.MayLeave(1)) << "asked again once the answer is in";
}
