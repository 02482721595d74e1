/*
 * Reads either SYSTEM with one literal or PUBLIC with two, into an element attached only on
 * success. Neither keyword commits, so an identifier that breaks off answers 2 and not 3, and the
 * enclosing symbol decides what that means.
 */
#include "prolog/XmlSymExternalID.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymSystemLiteral.h"
#include "prolog/XmlSymWhiteSpace.h"

namespace qrx::prolog {

int XmlSymExternalID::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("ExternalID"));
    auto publicLiteral = std::make_unique<XmlSymSystemLiteral>();
    // Renamed so that the two literals of the PUBLIC form get different leaves, "PublicId" and
    // "SystemId".
    publicLiteral->SetElementName(QStringLiteral("PublicId"));
    auto definition =
        OneOf(Seq(Keyword(QStringLiteral("SYSTEM")), std::make_unique<XmlSymWhiteSpace>(),
                  std::make_unique<XmlSymSystemLiteral>()),
              Seq(Keyword(QStringLiteral("PUBLIC")), std::make_unique<XmlSymWhiteSpace>(), std::move(publicLiteral),
                  std::make_unique<XmlSymWhiteSpace>(), std::make_unique<XmlSymSystemLiteral>()));
    const int code = definition->ReadIt(XmlParser1, element);
    if (code == Read)
        LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
