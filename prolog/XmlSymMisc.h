#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// A processing instruction, a comment or white space.
class XmlSymMisc : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
