#pragma once

// A field value as the recordset hands it out: a small variant. Integers are kept whole (32-bit
// when they fit, else 64-bit); booleans convert to -1/0 as Jet's do; dates are kept as the
// "YYYY-MM-DD[ HH:MM:SS]" text the database stores. Conversions run in the C locale and throw a
// JetError when a value cannot become the type asked for.

#include <cstdint>
#include <string>

enum class JetValueKind
{
    Null,
    Int32,
    Int64,
    Double,
    Text,
    Bool,
    Date
};

class JetValue
{
public:
    JetValue() = default;

    static JetValue Integer(std::int64_t value);
    static JetValue Real(double value);
    static JetValue Text(std::string value);
    static JetValue Boolean(bool value);
    static JetValue Date(std::string isoText);

    JetValueKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == JetValueKind::Null; }

    std::int64_t ToInt64() const;
    // Throws kJetErrOverflow for a value outside the 32-bit range.
    std::int32_t ToInt32() const;
    double ToDouble() const;
    bool ToBool() const;
    // Null gives ""; a boolean "-1" or "0"; a double its shortest exact form.
    std::string ToText() const;

    // Without conversion: the text of a Text or Date value (empty otherwise).
    const std::string& TextRef() const { return m_text; }

    bool operator==(const JetValue& other) const;

private:
    JetValueKind m_kind = JetValueKind::Null;
    std::int64_t m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
};
