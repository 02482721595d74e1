#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// The standalone pseudo-attribute, "yes" or "no"; leaf "standalone".
class XmlSymSDDecl : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
