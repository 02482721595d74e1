#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// The encoding pseudo-attribute; leaf "encoding".
class XmlSymEncodingDecl : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
