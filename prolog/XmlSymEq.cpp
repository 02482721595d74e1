/*
 * Accepts "=" with or without white space on either side; only a missing "=" stops it, with
 * NoMatch, since nothing in it is a determinant.
 */
#include "prolog/XmlSymEq.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymWhiteSpace.h"

namespace qrx::prolog {

int XmlSymEq::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    auto definition = Seq(CanBe(std::make_unique<XmlSymWhiteSpace>()), Keyword(QStringLiteral("=")),
                          CanBe(std::make_unique<XmlSymWhiteSpace>()));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
