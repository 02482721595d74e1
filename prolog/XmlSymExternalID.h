#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// A SYSTEM or PUBLIC external identifier; element "ExternalID".
class XmlSymExternalID : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
