#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// White space and the version pseudo-attribute; leaf "version".
class XmlSymVersionInfo : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
