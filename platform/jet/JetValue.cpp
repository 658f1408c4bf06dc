#include "platform/jet/JetValue.h"

#include "platform/jet/JetError.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

const char kSource[] = "JetValue";

[[noreturn]] void ThrowMismatch(const std::string& what)
{
    throw JetError(kJetErrConversion, kSource, "The value " + what + " cannot be converted.");
}

// Only spaces and tabs are stripped, from both ends. The view points into the argument, so the
// argument must outlive it.
std::string_view Trimmed(const std::string& text)
{
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t'))
        view.remove_suffix(1);
    return view;
}

} // namespace

JetValue JetValue::Integer(std::int64_t value)
{
    JetValue result;
    const bool fits = value >= std::numeric_limits<std::int32_t>::min() &&
                      value <= std::numeric_limits<std::int32_t>::max();
    // For example, 2147483647 is Int32 and 2147483648 is Int64; both keep the full value in
    // m_integer.
    result.m_kind = fits ? JetValueKind::Int32 : JetValueKind::Int64;
    result.m_integer = value;
    return result;
}

JetValue JetValue::Real(double value)
{
    JetValue result;
    result.m_kind = JetValueKind::Double;
    result.m_real = value;
    return result;
}

JetValue JetValue::Text(std::string value)
{
    JetValue result;
    result.m_kind = JetValueKind::Text;
    result.m_text = std::move(value);
    return result;
}

JetValue JetValue::Boolean(bool value)
{
    JetValue result;
    result.m_kind = JetValueKind::Bool;
    // Jet's True is -1, so ToInt64 gives -1 and ToText gives "-1".
    result.m_integer = value ? -1 : 0;
    return result;
}

JetValue JetValue::Date(std::string isoText)
{
    JetValue result;
    result.m_kind = JetValueKind::Date;
    result.m_text = std::move(isoText);
    return result;
}

std::int64_t JetValue::ToInt64() const
{
    switch (m_kind)
    {
    case JetValueKind::Int32:
    case JetValueKind::Int64:
    case JetValueKind::Bool:
        return m_integer;
    case JetValueKind::Double:
    {
        // Round half to even, as a variant conversion does.
        const double rounded = std::nearbyint(m_real);
        // The negated test also catches NaN. 2^63 is excluded because it is one past the largest
        // int64, while -2^63 fits.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            throw JetError(kJetErrOverflow, kSource, "The number is too large for an integer.");
        return static_cast<std::int64_t>(rounded);
    }
    case JetValueKind::Text:
    {
        const std::string_view view = Trimmed(m_text);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
        // The whole trimmed text must parse: " 42 " gives 42, while "42x" and "" throw. from_chars
        // takes no leading '+' and no fraction, so "+4" and "4.0" throw too.
        if (error == std::errc() && end == view.data() + view.size() && !view.empty())
            return value;
        ThrowMismatch("'" + m_text + "'");
    }
    case JetValueKind::Null:
        ThrowMismatch("Null");
    case JetValueKind::Date:
        ThrowMismatch("'" + m_text + "' (a date)");
    }
    // Reached only for a kind value outside the enum.
    ThrowMismatch("of unknown kind");
}

std::int32_t JetValue::ToInt32() const
{
    const std::int64_t value = ToInt64();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw JetError(kJetErrOverflow, kSource, "The number " + std::to_string(value) + " is too large.");
    return static_cast<std::int32_t>(value);
}

double JetValue::ToDouble() const
{
    switch (m_kind)
    {
    case JetValueKind::Double:
        return m_real;
    case JetValueKind::Text:
    {
        const std::string_view view = Trimmed(m_text);
        double value = 0;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
        if (error == std::errc() && end == view.data() + view.size() && !view.empty())
            return value;
        ThrowMismatch("'" + m_text + "'");
    }
    default:
        // Int32, Int64 and Bool become doubles; Null and Date throw through ToInt64.
        return static_cast<double>(ToInt64());
    }
}

bool JetValue::ToBool() const
{
    if (m_kind == JetValueKind::Double)
        return m_real != 0.0;
    // Text is parsed as an integer, so "1" is true, "0" is false and "yes" throws.
    return ToInt64() != 0;
}

std::string JetValue::ToText() const
{
    switch (m_kind)
    {
    case JetValueKind::Null:
        return {};
    case JetValueKind::Int32:
    case JetValueKind::Int64:
    case JetValueKind::Bool:
        return std::to_string(m_integer);
    case JetValueKind::Double:
    {
        char buffer[32];
        // to_chars without a format gives the shortest text that reads back exactly, so 0.1 gives
        // "0.1". 32 bytes hold any double in that form.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, m_real);
        return std::string(buffer, result.ptr);
    }
    case JetValueKind::Text:
    case JetValueKind::Date:
        return m_text;
    }
    return {};
}

bool JetValue::operator==(const JetValue& other) const
{
    // All four fields are compared, so values of one kind must also agree in the fields their kind
    // leaves at the defaults. Two NaNs count as equal here, unlike under plain ==.
    return m_kind == other.m_kind && m_integer == other.m_integer &&
           (m_real == other.m_real || (std::isnan(m_real) && std::isnan(other.m_real))) &&
           m_text == other.m_text;
}
