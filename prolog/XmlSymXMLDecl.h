#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// The XML declaration; element "XMLDecl".
class XmlSymXMLDecl : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
