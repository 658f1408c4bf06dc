#pragma once

// Splits one Jet SQL statement into tokens. Quotes are read exactly: '...' and "..." with the
// quote doubled inside, [names] up to the first ']', and 0x... hexadecimal text (UTF-16LE code
// units, four digits each) decoded to UTF-8 (an unpaired surrogate becomes U+FFFD). A ';' ends
// the statement; anything but blanks and further ';' after it is refused. Errors throw JetError
// with kJetErrCommand.

#include <string>
#include <string_view>
#include <vector>

enum class JetTokenKind
{
    Word,    // keyword or bare name
    Name,    // [bracketed] name; value holds it without brackets
    String,  // '...' or "..."; value holds the text
    HexText, // 0x...; value holds the decoded UTF-8 text
    Number,  // raw holds the digits as written
    Operator // raw holds the operator: ( ) , . * / + - & = < > <> <= >= !=
};

struct JetSqlToken
{
    JetTokenKind kind;
    std::string_view raw;
    std::string value;
};

class JetSqlTokenizer
{
public:
    static std::vector<JetSqlToken> Tokenize(std::string_view sql);
};
