#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// An equals sign with optional white space around it.
class XmlSymEq : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
