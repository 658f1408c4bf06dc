/*
 * Xerces memory manager that caps the bytes it has live at a fixed limit. Each block carries its
 * size in a header in front of the caller's pointer, which lets deallocate subtract it from the
 * running total. A refused request sets m_limitReached and throws OutOfMemoryException.
 */
#include "foundation/CXmlMemoryManager.h"

#include <cstdlib>
#include <cstring>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace
{

// Each block starts with its size, padded so that the caller's part stays suitably aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                : sizeof(std::size_t);

} // namespace

CXmlMemoryManager::CXmlMemoryManager(std::size_t limit) : m_limit(limit) {}

xercesc::MemoryManager* CXmlMemoryManager::getExceptionMemoryManager()
{
    // Exceptions come from the platform manager, so their memory is not counted against this
    // limit.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* CXmlMemoryManager::allocate(XMLSize_t size)
{
    // The subtraction form cannot overflow: with limit 100 and 90 live, a 20-byte request fails
    // because 90 > 80.
    if (size > m_limit || m_live > m_limit - size)
    {
        m_limitReached = true;
        throw xercesc::OutOfMemoryException();
    }
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
    {
        throw xercesc::OutOfMemoryException();
    }
    std::memcpy(block, &size, sizeof(size));
    m_live += size;
    return static_cast<char*>(block) + kHeader;
}

void CXmlMemoryManager::deallocate(void* p)
{
    if (p == nullptr)
    {
        return;
    }
    void* block = static_cast<char*>(p) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    m_live -= size;
    std::free(block);
}
