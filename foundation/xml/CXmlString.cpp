#include "foundation/xml/CXmlString.h"

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "foundation/text/CUtf8String.h"
#include "foundation/text/UtfConversion.h"

namespace
{

const char kUtf8[] = "UTF-8";

} // namespace

CXmlString::CXmlString(const char* utf8)
{
    if (utf8 == nullptr)
    {
        m_isNull = true;
        return;
    }
    m_utf8 = utf8;
    try
    {
        xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8), m_utf8.size(), kUtf8);
        m_unicode.assign(wide.str(), wide.length());
    }
    catch (...)
    {
        // Ill-formed UTF-8 (a file name may hold any bytes): keep the whole text, each bad
        // sequence marked, rather than a prefix that would be saved as if it were all.
        m_unicode = Utf8ToUtf16Replacing(m_utf8);
    }
}

CXmlString::CXmlString(const char16_t* unicode)
{
    if (unicode == nullptr)
    {
        m_isNull = true;
        return;
    }
    m_unicode = unicode;
    try
    {
        xercesc::TranscodeToStr narrow(unicode, m_unicode.size(), kUtf8);
        m_utf8.assign(reinterpret_cast<const char*>(narrow.str()), narrow.length());
    }
    catch (...)
    {
        // Unpaired surrogates: the system's own converter is lenient.
        CUtf8String text(unicode);
        m_utf8 = text.GetString();
    }
}

CXmlString::~CXmlString() = default;

const char16_t* CXmlString::GetUnicode() const
{
    return m_isNull ? nullptr : m_unicode.c_str();
}

const char* CXmlString::GetUtf8() const
{
    return m_isNull ? nullptr : m_utf8.c_str();
}
