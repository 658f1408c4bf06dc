#include "foundation/xml/CXercesPlatformGuard.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace
{

// The count and the library's set-up change together under one lock: a bare interlocked counter
// would let a second thread use the library while the first is still initialising it.
std::mutex& GuardMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<std::int32_t> g_guardCount{0};
std::atomic<std::uint32_t> g_initializeCount{0};

void Acquire()
{
    std::lock_guard<std::mutex> lock(GuardMutex());
    if (g_guardCount.load() == 0)
    {
        try
        {
            xercesc::XMLPlatformUtils::Initialize();
            ++g_initializeCount;
        }
        catch (const xercesc::XMLException& exc)
        {
            // The transcoding service may be missing here, so the message is narrowed by hand.
            std::string message;
            for (const XMLCh* p = exc.getMessage(); p != nullptr && *p != 0; ++p)
            {
                message += (*p < 0x80) ? static_cast<char>(*p) : '?';
            }
            std::fprintf(stderr, "Error during Xerces-c Initialization.\n  Exception message:%s\n",
                         message.c_str());
        }
    }
    ++g_guardCount;
}

void Drop()
{
    std::lock_guard<std::mutex> lock(GuardMutex());
    if (--g_guardCount == 0)
    {
        xercesc::XMLPlatformUtils::Terminate();
    }
}

} // namespace

CXercesPlatformGuard::CXercesPlatformGuard()
{
    Acquire();
}

CXercesPlatformGuard::CXercesPlatformGuard(const CXercesPlatformGuard&)
{
    Acquire();
}

CXercesPlatformGuard::~CXercesPlatformGuard()
{
    Drop();
}

std::int32_t CXercesPlatformGuard::GetGuardCount()
{
    return g_guardCount.load();
}

std::uint32_t CXercesPlatformGuard::GetInitializeCount()
{
    return g_initializeCount.load();
}
