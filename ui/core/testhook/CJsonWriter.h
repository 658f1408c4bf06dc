#pragma once

// A small writer of JSON text (UTF-8), for the state dumps of the test script hook. Values are
// written in the order they are given; the writer puts the commas and escapes the strings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CJsonWriter
{
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    // Inside an object: the name of the next value.
    CJsonWriter& Key(std::string_view name);
    CJsonWriter& String(std::string_view text);
    CJsonWriter& Number(std::int64_t value);
    CJsonWriter& Number(double value);
    CJsonWriter& Bool(bool value);
    CJsonWriter& Null();

    const std::string& GetText() const { return m_text; }

    // The text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
    static std::string Quote(std::string_view text);

private:
    void BeforeValue();

    std::string m_text;
    // Per open container: whether a value was written in it yet.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};
