#pragma once

// Everything that runs on a CSysThread implements this.
class CRunnable
{
public:
    virtual ~CRunnable() = default;
    virtual void Run() = 0;
};
