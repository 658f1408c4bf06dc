#pragma once

// One column of a recordset: name, ADO data type, defined size and attributes, and the value of
// the recordset's current row.

#include "platform/jet/JetValue.h"

#include <string>

class JetRecordset;

// The ADO data type numbers the engine's type-name table is written against.
enum JetDataType : int
{
    kJetTypeEmpty = 0,
    kJetTypeSmallInt = 2,
    kJetTypeInteger = 3,
    kJetTypeSingle = 4,
    kJetTypeDouble = 5,
    kJetTypeCurrency = 6,
    kJetTypeDate = 7,
    kJetTypeBoolean = 11,
    kJetTypeUnsignedTinyInt = 17,
    kJetTypeBigInt = 20,
    kJetTypeGuid = 72,
    kJetTypeBinary = 128,
    kJetTypeWChar = 130,
    kJetTypeNumeric = 131,
    kJetTypeVarWChar = 202,
    kJetTypeLongVarWChar = 203,
    kJetTypeVarBinary = 204,
    kJetTypeLongVarBinary = 205
};

// Field attribute bits (ADO's FieldAttributeEnum values).
constexpr long kJetFieldFixed = 0x10;
constexpr long kJetFieldIsNullable = 0x20;
constexpr long kJetFieldMayBeNull = 0x40;
constexpr long kJetFieldLong = 0x80;
constexpr long kJetFieldRowId = 0x100; // the auto-number column

// What a declared column type means here: the type a recordset field reports, the type the
// column schema reports (text is one wide-character type there, as Jet lists it) and the size.
struct JetColumnType
{
    int fieldType = kJetTypeEmpty;
    int schemaType = kJetTypeEmpty;
    long size = 0;
    bool isLong = false;
};

class JetField
{
public:
    JetField(std::string name, int type, long definedSize, long attributes);

    const std::string& Name() const { return m_name; }
    int Type() const { return m_type; }
    long DefinedSize() const { return m_definedSize; }
    long Attributes() const { return m_attributes; }
    bool IsAutoIncrement() const { return (m_attributes & kJetFieldRowId) != 0; }

    // The value in the owning recordset's current row; throws kJetErrNoCurrentRecord at BOF/EOF
    // and kJetErrObjectClosed when the recordset is closed.
    const JetValue& Value() const;

    // Maps a declared SQL type ("VARCHAR(255)", "MEMO", "YESNO", ...) onto the ADO types.
    static JetColumnType TypeFromDeclared(const std::string& declared);

private:
    friend class JetFields;

    std::string m_name;
    int m_type;
    long m_definedSize;
    long m_attributes;
    const JetRecordset* m_owner = nullptr;
    int m_index = 0;
};
