#include "foundation/xml/CXmlFileInputSource.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include <xercesc/util/BinFileInputStream.hpp>

#include "foundation/files/CDiskFile.h"
#include "foundation/xml/CXmlString.h"

CXmlFileInputSource::CXmlFileInputSource(std::string path) : m_path(std::move(path))
{
    CXmlString systemId(m_path.c_str());
    setSystemId(systemId.GetUnicode());
}

xercesc::BinInputStream* CXmlFileInputSource::makeStream() const
{
    // Only a regular file: a FIFO would hold the parse until a writer came, a device never ends.
    const int fd = CDiskFile::OpenRegularFile(m_path.c_str());
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
    {
        ::close(fd);
        return nullptr;
    }
    // The stream owns the handle (the library's file manager works on stdio streams).
    auto stream = std::make_unique<xercesc::BinFileInputStream>(static_cast<xercesc::FileHandle>(file),
                                                                getMemoryManager());
    return stream->getIsOpen() ? stream.release() : nullptr;
}
