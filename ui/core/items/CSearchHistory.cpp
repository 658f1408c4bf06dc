/*
 * Add drops an entry equal without regard to case, cuts the list to kLimit minus one entries, then
 * inserts at the clamped index.
 */
#include "ui/core/items/CSearchHistory.h"

#include <algorithm>

int CSearchHistory::Add(const CUtf8String& text)
{
    return Add(0, text);
}

int CSearchHistory::Add(int index, const CUtf8String& text)
{
    if (text.IsEmpty())
        return -1;
    const auto equal = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&text](const CUtf8String& entry) { return entry.EqualsNoCase(text); });
    if (equal != m_entries.end())
    {
        // The removal shifts later entries down: adding at 3 with the duplicate at 1 inserts at 2.
        if (equal - m_entries.begin() < index)
            --index;
        m_entries.erase(equal);
    }
    if (static_cast<int>(m_entries.size()) >= kLimit)
        m_entries.erase(m_entries.begin() + (kLimit - 1), m_entries.end());
    index = std::clamp(index, 0, static_cast<int>(m_entries.size()));
    m_entries.insert(m_entries.begin() + index, text);
    return index;
}
