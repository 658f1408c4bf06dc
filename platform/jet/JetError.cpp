/*
 * Builds the exception's report text and maps each known HRESULT to its fixed message. Report puts
 * code, meaning, source and description on separate lines, and takes the meaning from CodeMeaning
 * through ErrorMessage.
 */
#include "platform/jet/JetError.h"

#include <cstdio>
#include <utility>

// Source and description are taken by value and moved in, so callers can pass temporaries or
// literals without a second copy.
JetError::JetError(JetHresult code, std::string source, std::string description)
    : m_code(code), m_source(std::move(source)), m_description(std::move(description))
{
}

std::string JetError::Report() const
{
    char code[16];
    // Eight lowercase, zero-padded hex digits: kJetErrArgument prints as 800a0bb9.
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(m_code));
    return std::string("Code = ") + code + "\nCode meaning = " + ErrorMessage() + "\nSource = " + m_source +
           "\nDescription = " + m_description;
}

std::string JetError::CodeMeaning(JetHresult code)
{
    // Codes are matched exactly, so any code outside this list falls to the generic text below.
    switch (code)
    {
    case kJetErrFail:
        return "Unspecified error";
    case kJetErrOutOfMemory:
        return "Not enough memory is available to complete this operation.";
    case kJetErrCommand:
        return "The command contained one or more errors.";
    case kJetErrTypeMismatch:
        return "A value in the command could not be converted to the type it is used as.";
    case kJetErrIntegrity:
        return "The command would violate the integrity constraints of the table.";
    case kJetErrNoTable:
        return "The table does not exist.";
    case kJetErrTableExists:
        return "The table already exists.";
    case kJetErrLocked:
        return "The database is locked by another connection.";
    case kJetErrNoCurrentRecord:
        return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
               "requires a current record.";
    case kJetErrArgument:
        return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
               "another.";
    case kJetErrItemNotFound:
        return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case kJetErrObjectClosed:
        return "Operation is not allowed when the object is closed.";
    case kJetErrObjectOpen:
        return "Operation is not allowed when the object is open.";
    case kJetErrConversion:
        return "Type mismatch.";
    case kJetErrOverflow:
        return "Out of present range.";
    default:
        break;
    }
    // Unknown codes print in uppercase hex, unlike Report's code line: 0x80040e99 becomes "Unknown
    // error 0x80040E99".
    char text[40];
    std::snprintf(text, sizeof text, "Unknown error 0x%08lX", static_cast<unsigned long>(code));
    return text;
}
