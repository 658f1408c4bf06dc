#include "feeds/CFeedStore.h"

CFeedStore::CFeedStore() = default;

CFeedStore::~CFeedStore() = default;

void CFeedStore::Reset()
{
    m_status = kStatusOk;
    m_channelInserted = 0;
    m_parseDepth = 0;
    m_channel.Clear();
    m_items.clear();
}

void CFeedStore::AddItem(const CFeedItem& item)
{
    m_items.push_back(item);
}
