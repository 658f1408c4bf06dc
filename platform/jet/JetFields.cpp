/*
 * Holds a recordset's fields in column order and finds them by position or by name. The
 * constructor numbers each field by its position and Attach points them all at the recordset;
 * together these let JetField::Value ask its owner for the right column.
 */
#include "platform/jet/JetFields.h"

#include "platform/jet/JetError.h"

#include <strings.h>
#include <utility>

namespace
{
const char kSource[] = "JetFields";
}

JetFields::JetFields(std::vector<JetField> fields) : m_fields(std::move(fields))
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].m_index = static_cast<int>(i);
}

const JetField& JetFields::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw JetError(kJetErrItemNotFound, kSource,
                       "There is no field at position " + std::to_string(index) + ".");
    return m_fields[static_cast<std::size_t>(index)];
}

const JetField& JetFields::Item(const std::string& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        throw JetError(kJetErrItemNotFound, kSource, "There is no field named '" + name + "'.");
    return m_fields[static_cast<std::size_t>(index)];
}

int JetFields::IndexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (strcasecmp(m_fields[i].Name().c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

void JetFields::Attach(const JetRecordset* owner)
{
    for (JetField& field : m_fields)
        field.m_owner = owner;
}
