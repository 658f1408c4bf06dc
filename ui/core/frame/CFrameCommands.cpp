/*
 * Keeps one execute function and an optional update function per command number in a map. Run asks
 * GetState first, so a command whose update reports it disabled does not run.
 */
#include "ui/core/frame/CFrameCommands.h"

#include <utility>

void CFrameCommands::Register(unsigned id, Execute execute, Update update)
{
    m_entries[id] = Entry{std::move(execute), std::move(update)};
}

bool CFrameCommands::HasHandler(unsigned id) const
{
    return m_entries.count(id) != 0;
}

bool CFrameCommands::Run(unsigned id) const
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || !GetState(id).enabled)
        return false;
    // A copy: the command may register or replace commands while it runs.
    const Execute execute = found->second.execute;
    execute();
    return true;
}

CCommandState CFrameCommands::GetState(unsigned id) const
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return CCommandState{};
    // A command registered without an update function counts as enabled, so Run always executes
    // it.
    if (!found->second.update)
        return CCommandState{true, false};
    return found->second.update();
}
