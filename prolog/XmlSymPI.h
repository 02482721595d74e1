#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// A processing instruction; element "PI" with "PITarget" and "PIContent".
class XmlSymPI : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
