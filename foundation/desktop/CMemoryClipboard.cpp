/*
 * Keeps the narrow and Unicode texts as optional strings behind one mutex, so each call is atomic
 * across threads. Open succeeds only while the clipboard is not already open, and Close releases
 * it; the getters and setters do not look at the open flag. Clear empties both formats, and a
 * format with no text makes IsFormatAvailable and its getter return false.
 */
#include "foundation/desktop/CMemoryClipboard.h"

bool CMemoryClipboard::Open()
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        return false;
    m_open = true;
    return true;
}

void CMemoryClipboard::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
}

bool CMemoryClipboard::IsFormatAvailable(TextFormat format)
{
    std::lock_guard lock(m_mutex);
    return format == TextFormat::Narrow ? m_narrow.has_value() : m_unicode.has_value();
}

bool CMemoryClipboard::GetNarrowText(std::string& out)
{
    std::lock_guard lock(m_mutex);
    if (!m_narrow)
        return false;
    out = *m_narrow;
    return true;
}

bool CMemoryClipboard::GetUnicodeText(std::u16string& out)
{
    std::lock_guard lock(m_mutex);
    if (!m_unicode)
        return false;
    out = *m_unicode;
    return true;
}

bool CMemoryClipboard::Clear()
{
    std::lock_guard lock(m_mutex);
    m_narrow.reset();
    m_unicode.reset();
    return true;
}

bool CMemoryClipboard::SetUnicodeText(const std::u16string& text)
{
    std::lock_guard lock(m_mutex);
    m_unicode = text;
    return true;
}

void CMemoryClipboard::SetNarrowText(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_narrow = text;
}

bool CMemoryClipboard::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}
