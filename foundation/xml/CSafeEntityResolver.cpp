#include "foundation/xml/CSafeEntityResolver.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

xercesc::InputSource* CSafeEntityResolver::resolveEntity(xercesc::XMLResourceIdentifier* resourceIdentifier)
{
    static const XMLByte kNothing[] = {0};
    const XMLCh* systemId = resourceIdentifier != nullptr ? resourceIdentifier->getSystemId() : nullptr;
    static const XMLCh kRefused[] = {u'r', u'e', u'f', u'u', u's', u'e', u'd', 0};
    // An empty body: the entity expands to nothing, the DTD or schema declares nothing.
    return new xercesc::MemBufInputSource(kNothing, 0, systemId != nullptr ? systemId : kRefused, false);
}
