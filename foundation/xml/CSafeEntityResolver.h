#pragma once

// Feeds and OPML files come from strangers: every external entity, external DTD or schema they
// name resolves to an empty input, so the parser never opens a local file or a network address.

#include <xercesc/util/XMLEntityResolver.hpp>

class CSafeEntityResolver : public xercesc::XMLEntityResolver
{
public:
    CSafeEntityResolver() = default;
    ~CSafeEntityResolver() override = default;

    // Always an empty input source (owned by the parser).
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resourceIdentifier) override;
};
