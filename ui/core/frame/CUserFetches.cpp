#include "ui/core/frame/CUserFetches.h"

#include <algorithm>

CUserFetches::Flag CUserFetches::Start()
{
    Flag flag = std::make_shared<std::atomic<bool>>(false);
    m_running.push_back(flag);
    return flag;
}

void CUserFetches::End(const Flag& flag)
{
    m_running.erase(std::remove(m_running.begin(), m_running.end(), flag), m_running.end());
}

bool CUserFetches::CancelAll()
{
    if (m_running.empty())
        return false;
    for (const Flag& flag : m_running)
        flag->store(true);
    // Each fetch ends and reports on its own; none counts as running any more.
    m_running.clear();
    return true;
}
