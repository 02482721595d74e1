#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// Declaration, comments, processing instructions, white space and the document type declaration; element "Prolog".
class XmlSymProlog : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
