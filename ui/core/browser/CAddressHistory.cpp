/*
 * Prepends each address and trims the oldest past kMaxEntries; an address already listed is added
 * again, not moved.
 */
#include "ui/core/browser/CAddressHistory.h"

void CAddressHistory::Add(const CUtf8String& url)
{
    m_entries.insert(m_entries.begin(), url);
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries);
}
