/*
 * Prepares a statement once and lets values be set into it by index. prepare counts the
 * statement's literals with the tokenizer and translates it with the Jet translator. It keeps the
 * translation only when that binds literals and has one parameter per literal, and it also
 * remembers an INSERT's table. The setters replace parameters whose index is below valueCount and
 * ignore the rest; an unprepared or failed statement counts zero values. Text values are stored in
 * the form the database would hold for their literal.
 */
#include "dbengine/uBoundStatement.h"

#include "dbengine/DbTextLiteral.h"
#include "dbengine/uActiveXDataObject.h"
#include "foundation/text/UtfConversion.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSqlTokenizer.h"
#include "platform/jet/JetSqlTranslator.h"

#include <cstring>
#include <string>

namespace
{

// The text the database holds after storing dbTextLiteral(text).
std::string StoredText(const CUtf8String& text)
{
    const char* bytes = text.GetString();
    const std::size_t length = std::strlen(bytes);
    // Well-formed UTF-8 is returned unchanged; only other bytes go the literal way.
    if (IsWellFormedUtf8(std::string_view(bytes, length)))
        return std::string(bytes, length);
    // Rare: the literal's own replacements decide, so both ways store the same text.
    const CUtf8String literal = dbTextLiteral(bytes);
    std::string decoded;
    const std::string_view raw(literal.GetString(), literal.GetLength());
    // Only a literal beginning "0x" is decoded back through the tokenizer; any other literal
    // leaves decoded empty.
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
    // Dropped first, so a failed prepare leaves valueCount at zero and every setter ignored.
    m_translation.reset();
    if (sql == nullptr)
        return false;
    try
    {
        std::string shape;
        std::vector<JetSqlLiteral> literals;
        JetSqlTokenizer::Shape(sql, shape, literals);
        auto translation = std::make_unique<JetTranslation>(JetSqlTranslator::Translate(sql));
        // A count mismatch, such as a literal the translator did not turn into a parameter,
        // refuses the statement.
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
