#pragma once

// The Jet layer's exception, in the shape of a COM error: an HRESULT, the object that raised it
// and a description. Everything in the layer throws it; the database engine catches it at its
// own edge and keeps Report() as its error text.

#include <cstdint>
#include <exception>
#include <string>

using JetHresult = std::uint32_t;

// Provider and command errors.
constexpr JetHresult kJetErrFail = 0x80004005u; // anything without a better code
constexpr JetHresult kJetErrOutOfMemory = 0x8007000Eu;
constexpr JetHresult kJetErrCommand = 0x80040E14u;      // syntax, unknown column, second statement
constexpr JetHresult kJetErrTypeMismatch = 0x80040E07u; // a value the expression cannot use
constexpr JetHresult kJetErrIntegrity = 0x80040E2Fu;    // duplicate key, missing required value
constexpr JetHresult kJetErrNoTable = 0x80040E37u;
constexpr JetHresult kJetErrTableExists = 0x80040E3Fu;
// "Database is locked" past the busy time-out. Kept apart from kJetErrIntegrity on purpose: a
// refused duplicate is how the feed store tells a stored item from a new one.
constexpr JetHresult kJetErrLocked = 0x80040E40u;
// Object errors, as the recordset and connection objects raise them.
constexpr JetHresult kJetErrNoCurrentRecord = 0x800A0BCDu;
constexpr JetHresult kJetErrArgument = 0x800A0BB9u;
constexpr JetHresult kJetErrItemNotFound = 0x800A0CC1u;
constexpr JetHresult kJetErrObjectClosed = 0x800A0E78u;
constexpr JetHresult kJetErrObjectOpen = 0x800A0E79u;
// Value conversions.
constexpr JetHresult kJetErrConversion = 0x80020005u;
constexpr JetHresult kJetErrOverflow = 0x8002000Au;

class JetError : public std::exception
{
public:
    JetError(JetHresult code, std::string source, std::string description);

    JetHresult Error() const { return m_code; }
    const std::string& Source() const { return m_source; }
    const std::string& Description() const { return m_description; }
    // The fixed text for the code, as the system's message table would give it.
    std::string ErrorMessage() const { return CodeMeaning(m_code); }
    // "Code = %08lx\nCode meaning = %s\nSource = %s\nDescription = %s"
    std::string Report() const;

    const char* what() const noexcept override { return m_description.c_str(); }

    static std::string CodeMeaning(JetHresult code);

private:
    JetHresult m_code;
    std::string m_source;
    std::string m_description;
};
