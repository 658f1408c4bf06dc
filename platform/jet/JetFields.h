#pragma once

// The field collection of a recordset: by position (from 0) or by name (ignoring case, as Jet
// names are). An unknown name or position throws kJetErrItemNotFound.

#include "platform/jet/JetField.h"

#include <string>
#include <vector>

class JetFields
{
public:
    JetFields() = default;
    explicit JetFields(std::vector<JetField> fields);

    int Count() const { return static_cast<int>(m_fields.size()); }
    const JetField& Item(int index) const;
    const JetField& Item(const std::string& name) const;
    // Position of a name, or -1.
    int IndexOf(const std::string& name) const;

private:
    friend class JetRecordset;
    void Attach(const JetRecordset* owner);

    std::vector<JetField> m_fields;
};
