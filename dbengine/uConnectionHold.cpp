#include "dbengine/uConnectionHold.h"

#include "platform/jet/JetConnectionPool.h"

#include <exception>

struct uConnectionHold::Hold
{
    explicit Hold(const char* connection) : pool(connection) {}
    JetConnectionPool::Hold pool;
};

uConnectionHold::uConnectionHold(const char* connection)
{
    try
    {
        m_hold = std::make_unique<Hold>(connection ? connection : "");
    }
    catch (const std::exception&)
    {
        // A connection string naming no database holds nothing (its connections fail to open);
        // without memory for the hold, connections simply close as they did.
    }
}

uConnectionHold::~uConnectionHold() = default;
