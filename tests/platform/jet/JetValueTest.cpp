/*
 * Checks how JetValue converts each kind to text and to a 64-bit integer, and which conversions it
 * refuses. It also checks that Integer picks its kind by magnitude and that ToInt32 overflows
 * rather than cutting a 64-bit value.
 */
#include "platform/jet/JetValue.h"
#include "platform/jet/JetError.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

TEST(JetValueTest, ConversionsFollowVariantRules)
{
    struct Case
    {
        JetValue value;
        // A null `integer` means ToInt64 must throw JetError for this value.
        std::optional<long long> integer; // nullopt: the conversion is refused
        const char* text;
    };
    // Booleans give -1 and 0, reals round half to even (2.5 to 2, 3.5 to 4), and text with spaces
    // around digits still converts. Non-numeric or empty text, the empty value and dates are
    // refused, and the empty value prints as "".
    const Case cases[] = {
        {JetValue::Integer(70000), 70000, "70000"},
        {JetValue::Integer(-5000000000LL), -5000000000LL, "-5000000000"},
        {JetValue::Boolean(true), -1, "-1"},
        {JetValue::Boolean(false), 0, "0"},
        {JetValue::Real(2.5), 2, "2.5"}, // half to even
        {JetValue::Real(3.5), 4, "3.5"},
        {JetValue::Real(-0.1), 0, "-0.1"},
        {JetValue::Text(" 42 "), 42, " 42 "},
        {JetValue::Text("4x"), std::nullopt, "4x"},
        {JetValue::Text(""), std::nullopt, ""},
        {JetValue(), std::nullopt, ""},
        {JetValue::Date("2006-01-02 15:04:05"), std::nullopt, "2006-01-02 15:04:05"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.ToText(), c.text);
        if (c.integer)
            EXPECT_EQ(c.value.ToInt64(), *c.integer);
        else
            EXPECT_THROW(c.value.ToInt64(), JetError);
    }
    // 70000 fits in 32 bits and gets Int32, while 2^40 needs Int64.
    EXPECT_EQ(JetValue::Integer(70000).Kind(), JetValueKind::Int32);
    EXPECT_EQ(JetValue::Integer(1LL << 40).Kind(), JetValueKind::Int64);
    try
    {
        JetValue::Integer(1LL << 40).ToInt32();
        ADD_FAILURE() << "a 64-bit value was cut to 32 bits";
    }
    catch (const JetError& error)
    {
        // The overflow code, not just any JetError, is what shows the value was refused rather
        // than cut.
        EXPECT_EQ(error.Error(), kJetErrOverflow);
    }
}

} // namespace
