/*
 * Reads an XML document from a file path, setting the path as the system id that parser messages
 * name.
 */
#include "foundation/CXmlFileInputSource.h"

#include <memory>

#include <xercesc/util/BinFileInputStream.hpp>

#include "foundation/CXmlString.h"

CXmlFileInputSource::CXmlFileInputSource(std::string path) : m_path(std::move(path))
{
    CXmlString systemId(m_path.c_str());
    setSystemId(systemId.GetUnicode());
}

xercesc::BinInputStream* CXmlFileInputSource::makeStream() const
{
    auto stream = std::make_unique<xercesc::BinFileInputStream>(m_path.c_str(), getMemoryManager());
    // A file that fails to open yields null, and the unique_ptr frees the stream.
    return stream->getIsOpen() ? stream.release() : nullptr;
}
