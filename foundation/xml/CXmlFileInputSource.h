#pragma once

// A parser input naming a file by its UTF-8 path and opening it by that byte string: the library's
// own file source turns a UTF-16 name into a file name through the process locale.

#include <string>

#include <xercesc/sax/InputSource.hpp>

class CXmlFileInputSource : public xercesc::InputSource
{
public:
    explicit CXmlFileInputSource(std::string path);

    // Null when the file cannot be opened (the parser reports it).
    xercesc::BinInputStream* makeStream() const override;

private:
    std::string m_path;
};
