#pragma once

// A data statement (SELECT, INSERT, UPDATE, DELETE) translated once, ahead of its runs, whose values
// are bound rather than written into its text. The text is Jet SQL in which each literal ('' or 0,
// say) stands for one value, in the order they appear; a run (uActiveXDataObject::executeBound)
// neither builds nor reads SQL text, so a writer holding the database's lock spends its time on
// the rows alone.

#include "foundation/text/CUtf8String.h"

#include <cstddef>
#include <memory>

struct JetTranslation;

class uBoundStatement
{
public:
    uBoundStatement();
    ~uBoundStatement();
    uBoundStatement(uBoundStatement&&) noexcept;
    uBoundStatement& operator=(uBoundStatement&&) noexcept;

    // Translates the text; false (and nothing prepared) for a text the layer refuses, or one whose
    // literals do not all become values (DDL, ORDER BY positions).
    bool prepare(const char* sql);
    bool isPrepared() const { return m_translation != nullptr; }
    std::size_t valueCount() const;

    // The value in place of the index-th literal (0-based; an index past the last is ignored). A
    // text is bound as the database stores the engine's text literal of it: up to its first NUL,
    // each ill-formed UTF-8 sequence as U+FFFD.
    void setText(std::size_t index, const CUtf8String& text);
    void setInteger(std::size_t index, long long value);

    const JetTranslation& translation() const { return *m_translation; }
    // The table an INSERT adds to ("" for any other statement).
    const CUtf8String& insertTable() const { return m_insertTable; }

private:
    std::unique_ptr<JetTranslation> m_translation;
    CUtf8String m_insertTable;
};
