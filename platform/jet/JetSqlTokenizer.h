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

// A literal (String, HexText or Number) as written in the statement.
struct JetSqlLiteral
{
    JetTokenKind kind;
    std::string_view raw;
};

class JetSqlTokenizer
{
public:
    // Marks standing for the literals in a shape; no statement that tokenizes holds these bytes
    // outside its literals.
    static constexpr char kTextMark = '\x01';
    static constexpr char kWholeNumberMark = '\x02';
    static constexpr char kOtherNumberMark = '\x03';

    static std::vector<JetSqlToken> Tokenize(std::string_view sql);

    // The statement's shape: its text with every literal replaced by the mark of its kind (text,
    // or a number with or without a fraction or exponent), and the literals in order; nothing is
    // decoded. Refuses exactly what Tokenize refuses. Both outputs are overwritten.
    static void Shape(std::string_view sql, std::string& shape, std::vector<JetSqlLiteral>& literals);

    // Appends what a String or HexText literal stands for (unquoted, or decoded to UTF-8).
    static void AppendLiteralText(const JetSqlLiteral& literal, std::string& out);
};
