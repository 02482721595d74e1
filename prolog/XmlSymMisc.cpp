/*
 * Picks whichever of three symbols begins at the position. At "<!DOCTYPE" none does, and the
 * NoMatch ends the repetition in XmlSymProlog, which then turns to the document type declaration.
 */
#include "prolog/XmlSymMisc.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymComment.h"
#include "prolog/XmlSymPI.h"
#include "prolog/XmlSymWhiteSpace.h"

namespace qrx::prolog {

int XmlSymMisc::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    auto definition =
        OneOf(std::make_unique<XmlSymPI>(), std::make_unique<XmlSymComment>(), std::make_unique<XmlSymWhiteSpace>());
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
