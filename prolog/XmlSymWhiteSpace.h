#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// White space; a "Whitespace" leaf only when the parser preserves white space.
class XmlSymWhiteSpace : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
