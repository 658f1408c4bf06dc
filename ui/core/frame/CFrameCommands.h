#pragma once

// The main frame's menu and tool-bar commands by their numbers, without a toolkit. Each concern
// registers the commands it handles; a command nobody registered is disabled, so its menu item is
// greyed until the feature that handles it lands.

#include <functional>
#include <map>

struct CCommandState
{
    bool enabled = false;
    bool checked = false;
};

class CFrameCommands
{
public:
    using Execute = std::function<void()>;
    // Asked whenever a menu or tool bar shows the command.
    using Update = std::function<CCommandState()>;

    // A command without an update function is always enabled and never checked. A later
    // registration for the same number replaces the earlier one.
    void Register(unsigned id, Execute execute, Update update = Update());
    bool HasHandler(unsigned id) const;

    // Runs the command when it has a handler and is enabled; false otherwise (the caller may then
    // pass the command on, as the edit commands are passed from one pane to the next).
    bool Run(unsigned id) const;
    CCommandState GetState(unsigned id) const;

private:
    struct Entry
    {
        Execute execute;
        Update update;
    };
    std::map<unsigned, Entry> m_entries;
};
