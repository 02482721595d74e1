#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// The start symbol: the prolog, under an element "Document" added only when read.
class XmlSymDocument : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
