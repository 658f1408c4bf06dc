#pragma once

#include <optional>
#include <string>

namespace quenlark::test
{

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace quenlark::test
