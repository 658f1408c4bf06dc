/*
 * Hands the parser heap blocks while counting their live bytes against a ceiling, and threads
 * every block onto a doubly linked list so that deallocate can unlink one in constant time and the
 * destructor can free whatever is left over.
 */
#include "foundation/xml/CXmlMemoryManager.h"

#include <cstdlib>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace
{

// Each block starts with its list links and size, padded so that the caller's part stays suitably
// aligned.
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// The header rounded up to the alignment: with 8-byte pointers and 16-byte alignment, 24 bytes
// become 32.
constexpr std::size_t kHeader = (3 * sizeof(void*) + kAlignment - 1) / kAlignment * kAlignment;

} // namespace

CXmlMemoryManager::CXmlMemoryManager(std::size_t limit) : m_limit(limit) {}

CXmlMemoryManager::~CXmlMemoryManager()
{
    while (m_first != nullptr)
    {
        Block* next = m_first->next;
        std::free(m_first);
        m_first = next;
    }
}

xercesc::MemoryManager* CXmlMemoryManager::getExceptionMemoryManager()
{
    // Exceptions take their memory from the library's global manager, so the exception thrown at
    // the ceiling does not itself need memory this one would refuse.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* CXmlMemoryManager::allocate(XMLSize_t size)
{
    // Written as a subtraction so live plus size cannot wrap: with a limit of 100 and 60 live, a
    // request for 50 fails because 60 > 50.
    if (size > m_limit || m_live > m_limit - size)
    {
        m_limitReached = true;
        throw xercesc::OutOfMemoryException();
    }
    auto* block = static_cast<Block*>(std::malloc(size + kHeader));
    if (block == nullptr)
    {
        // A system failure leaves the limit flag unset, so it is reported as a plain out-of-memory
        // rather than a refusal.
        throw xercesc::OutOfMemoryException();
    }
    block->previous = nullptr;
    block->next = m_first;
    block->size = size;
    if (m_first != nullptr)
    {
        m_first->previous = block;
    }
    m_first = block;
    m_live += size;
    return reinterpret_cast<char*>(block) + kHeader;
}

void CXmlMemoryManager::deallocate(void* p)
{
    if (p == nullptr)
    {
        return;
    }
    auto* block = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
    if (block->previous != nullptr)
    {
        block->previous->next = block->next;
    }
    else
    {
        m_first = block->next;
    }
    if (block->next != nullptr)
    {
        block->next->previous = block->previous;
    }
    m_live -= block->size;
    std::free(block);
}
