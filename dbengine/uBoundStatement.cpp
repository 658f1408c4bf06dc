#include "dbengine/uBoundStatement.h"

#include "dbengine/DbTextLiteral.h"
#include "dbengine/uActiveXDataObject.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSqlTokenizer.h"
#include "platform/jet/JetSqlTranslator.h"

#include <cstring>
#include <string>

namespace
{

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF): such a text comes back from its literal byte for byte.
bool IsWellFormedUtf8(const unsigned char* bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length;)
    {
        const unsigned lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        if (i + extra >= length)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + k];
            if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xBFu))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// The text the database holds after storing dbTextLiteral(text).
std::string StoredText(const CUtf8String& text)
{
    const char* bytes = text.GetString();
    const std::size_t length = std::strlen(bytes);
    if (IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(bytes), length))
        return std::string(bytes, length);
    // Rare: the literal's own replacements decide, so both ways store the same text.
    const CUtf8String literal = dbTextLiteral(bytes);
    std::string decoded;
    const std::string_view raw(literal.GetString(), literal.GetLength());
    if (raw.size() > 2 && raw[0] == '0' && raw[1] == 'x')
        JetSqlTokenizer::AppendLiteralText({JetTokenKind::HexText, raw}, decoded);
    return decoded;
}

} // namespace

uBoundStatement::uBoundStatement() = default;
uBoundStatement::~uBoundStatement() = default;
uBoundStatement::uBoundStatement(uBoundStatement&&) noexcept = default;
uBoundStatement& uBoundStatement::operator=(uBoundStatement&&) noexcept = default;

bool uBoundStatement::prepare(const char* sql)
{
    m_translation.reset();
    if (sql == nullptr)
        return false;
    try
    {
        std::string shape;
        std::vector<JetSqlLiteral> literals;
        JetSqlTokenizer::Shape(sql, shape, literals);
        auto translation = std::make_unique<JetTranslation>(JetSqlTranslator::Translate(sql));
        if (!translation->bindsLiterals || translation->parameters.size() != literals.size())
            return false;
        m_translation = std::move(translation);
        m_insertTable = uActiveXDataObject::insertTableOf(sql);
        return true;
    }
    catch (const JetError&)
    {
        return false;
    }
}

std::size_t uBoundStatement::valueCount() const
{
    return m_translation ? m_translation->parameters.size() : 0;
}

void uBoundStatement::setText(std::size_t index, const CUtf8String& text)
{
    if (index < valueCount())
        m_translation->parameters[index] = JetValue::Text(StoredText(text));
}

void uBoundStatement::setInteger(std::size_t index, long long value)
{
    if (index < valueCount())
        m_translation->parameters[index] = JetValue::Integer(value);
}
