/*
 * Reads a field's current value through its owning recordset and maps declared SQL column types to
 * ADO type numbers. Value uses the position JetFields assigned. TypeFromDeclared classifies by
 * exact name lists first and by substrings last, so the order of its tests decides names that
 * would fit more than one.
 */
#include "platform/jet/JetField.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetRecordset.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace
{

// Uppercases, then trims isspace whitespace at both ends, so " varchar (10) " ends up with the
// same base name as "VARCHAR(10)".
std::string UpperTrimmed(std::string_view text)
{
    std::string result;
    for (char c : text)
        result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!result.empty() && std::isspace(static_cast<unsigned char>(result.back())))
        result.pop_back();
    std::size_t start = 0;
    while (start < result.size() && std::isspace(static_cast<unsigned char>(result[start])))
        ++start;
    return result.substr(start);
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

} // namespace

JetField::JetField(std::string name, int type, long definedSize, long attributes)
    : m_name(std::move(name)), m_type(type), m_definedSize(definedSize), m_attributes(attributes)
{
}

const JetValue& JetField::Value() const
{
    // m_owner is set only through JetFields::Attach, and until then the field has no row to read
    // from.
    if (!m_owner)
        throw JetError(kJetErrObjectClosed, "JetField", "The field belongs to no open recordset.");
    return m_owner->CurrentValue(m_index);
}

JetColumnType JetField::TypeFromDeclared(const std::string& declared)
{
    const std::string upper = UpperTrimmed(declared);
    // The size is the number right after '(' as strtol reads it. "DECIMAL(10,2)" gives 10, and
    // text there that is no number gives 0.
    const std::size_t paren = upper.find('(');
    const std::string base = UpperTrimmed(std::string_view(upper).substr(0, paren));
    long size = 0;
    if (paren != std::string::npos)
        size = std::strtol(upper.c_str() + paren + 1, nullptr, 10);

    JetColumnType type;
    auto set = [&type](int field, int schema) {
        type.fieldType = field;
        type.schemaType = schema;
    };
    if (IsOneOf(base,
                {"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT", "MEDIUMINT", "INT4", "INTEGER4"}))
        set(kJetTypeInteger, kJetTypeInteger);
    else if (IsOneOf(base, {"SMALLINT", "SHORT", "INT2", "INTEGER2"}))
        set(kJetTypeSmallInt, kJetTypeSmallInt);
    else if (IsOneOf(base, {"TINYINT", "BYTE", "INTEGER1"}))
        set(kJetTypeUnsignedTinyInt, kJetTypeUnsignedTinyInt);
    else if (IsOneOf(base, {"BIGINT", "INT8"}))
        set(kJetTypeBigInt, kJetTypeBigInt);
    else if (IsOneOf(base, {"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"}))
        set(kJetTypeSingle, kJetTypeSingle);
    else if (IsOneOf(base, {"DOUBLE", "FLOAT", "FLOAT8", "DOUBLE PRECISION", "IEEEDOUBLE", "NUMBER"}))
        set(kJetTypeDouble, kJetTypeDouble);
    else if (IsOneOf(base, {"CURRENCY", "MONEY"}))
        set(kJetTypeCurrency, kJetTypeCurrency);
    else if (IsOneOf(base, {"DECIMAL", "NUMERIC", "DEC"}))
        set(kJetTypeNumeric, kJetTypeNumeric);
    else if (IsOneOf(base, {"BIT", "BOOLEAN", "BOOL", "YESNO", "LOGICAL", "LOGICAL1"}))
        set(kJetTypeBoolean, kJetTypeBoolean);
    else if (IsOneOf(base, {"DATE", "DATETIME", "TIME", "TIMESTAMP"}))
        set(kJetTypeDate, kJetTypeDate);
    else if (IsOneOf(base, {"GUID", "UNIQUEIDENTIFIER"}))
        set(kJetTypeGuid, kJetTypeGuid);
    else if (IsOneOf(base, {"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "CLOB"}))
    {
        set(kJetTypeLongVarWChar, kJetTypeWChar);
        type.isLong = true;
        // Memo and blob types drop any declared size, so "MEMO(100)" reports size 0 and stays
        // long.
        size = 0;
    }
    else if (IsOneOf(base, {"BLOB", "IMAGE", "LONGBINARY", "OLEOBJECT", "GENERAL"}))
    {
        set(kJetTypeLongVarBinary, kJetTypeBinary);
        type.isLong = true;
        size = 0;
    }
    else if (IsOneOf(base, {"BINARY", "VARBINARY"}))
    {
        set(size > 0 ? kJetTypeVarBinary : kJetTypeLongVarBinary, kJetTypeBinary);
        type.isLong = size <= 0;
    }
    else if (base.empty())
        set(kJetTypeEmpty, kJetTypeEmpty);
    else if (base.find("INT") != std::string::npos)
        set(kJetTypeInteger, kJetTypeInteger);
    else if (base.find("CHAR") != std::string::npos || base.find("TEXT") != std::string::npos ||
             base.find("STRING") != std::string::npos || base == "ALPHANUMERIC")
    {
        // A text type without a size holds text of any length: the memo of this database.
        set(size > 0 ? kJetTypeVarWChar : kJetTypeLongVarWChar, kJetTypeWChar);
        type.isLong = size <= 0;
    }
    else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
             base.find("DOUB") != std::string::npos)
        set(kJetTypeDouble, kJetTypeDouble);
    else
        set(kJetTypeNumeric, kJetTypeNumeric);
    // A negative number after '(' is reported as size 0.
    type.size = size > 0 ? size : 0;
    return type;
}
