#pragma once

// An XML library string (UTF-16) together with its UTF-8 form, transcoded as UTF-8 explicitly so
// that the process locale never changes the result.

#include <string>

#include "foundation/xml/CXercesPlatformGuard.h"

class CXmlString
{
public:
    explicit CXmlString(const char* utf8);
    explicit CXmlString(const char16_t* unicode);
    CXmlString(const CXmlString&) = delete;
    CXmlString& operator=(const CXmlString&) = delete;
    ~CXmlString();

    // Null when the string was built from null.
    const char16_t* GetUnicode() const;
    const char* GetUtf8() const;

private:
    CXercesPlatformGuard m_guard; // the transcoder needs the library
    std::u16string m_unicode;
    std::string m_utf8;
    bool m_isNull = false;
};
