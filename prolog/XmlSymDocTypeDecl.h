#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// The document type declaration up to its ">" or the "[" of its internal subset; element "DocTypeDecl".
class XmlSymDocTypeDecl : public XmlSymbol
{
public:
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;
};

} // namespace qrx::prolog
