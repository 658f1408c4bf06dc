#pragma once

// A small JSON reader for tests that check the program's state dumps.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::test
{

class JsonValue
{
public:
    enum class Type
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };

    // Null (with `error` set when given) for text that is not one JSON value.
    static JsonValue Parse(const std::string& text, std::string* error = nullptr);

    Type GetType() const { return m_type; }
    bool IsNull() const { return m_type == Type::Null; }
    bool Bool() const { return m_bool; }
    double Number() const { return m_number; }
    long Int() const { return static_cast<long>(m_number); }
    const std::string& String() const { return m_string; }
    std::size_t Size() const { return m_type == Type::Array ? m_array.size() : m_object.size(); }
    const std::vector<JsonValue>& Items() const { return m_array; }
    bool Has(const std::string& key) const { return m_object.count(key) != 0; }

    // A missing member or element reads as null.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const JsonValue& operator[](std::size_t index) const;
    const JsonValue& operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }

private:
    friend class JsonParser;

    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<JsonValue> m_array;
    std::map<std::string, JsonValue> m_object;
};

} // namespace quenlark::test
