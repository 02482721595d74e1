#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// A comment; leaf "Comment" unless the parser filters comments out.
class XmlSymComment : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
