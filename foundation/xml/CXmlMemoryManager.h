#pragma once

// Memory for one parsed document with a ceiling: a small document whose entities expand to
// gigabytes (in text or in attribute values, where the parser gives no callback) fails with the
// library's out-of-memory exception instead of exhausting the machine. The document keeps using
// this manager after the parse, so it lives as long as the document.
//
// Every block is linked into a list, and whatever is still held when the manager goes is freed:
// a load the library abandons part way (at the ceiling, say) does not always give back what it
// had allocated, an entity's reader among it.

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

class CXmlMemoryManager : public xercesc::MemoryManager
{
public:
    explicit CXmlMemoryManager(std::size_t limit);
    CXmlMemoryManager(const CXmlMemoryManager&) = delete;
    CXmlMemoryManager& operator=(const CXmlMemoryManager&) = delete;
    // Frees the blocks nobody gave back.
    ~CXmlMemoryManager() override;

    xercesc::MemoryManager* getExceptionMemoryManager() override;
    // Throws xercesc::OutOfMemoryException past the limit or when the system has no memory.
    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;

    void SetLimit(std::size_t limit) { m_limit = limit; }
    bool GetLimitReached() const { return m_limitReached; }
    std::size_t GetLiveBytes() const { return m_live; }

private:
    struct Block
    {
        Block* previous;
        Block* next;
        std::size_t size;
    };

    std::size_t m_limit;
    std::size_t m_live = 0;
    bool m_limitReached = false;
    Block* m_first = nullptr;
};
