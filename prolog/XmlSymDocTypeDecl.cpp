/*
 * Reads the opening keyword, white space, the name and then repeated passes over what may follow
 * it, under an element attached only on success.
 */
#include "prolog/XmlSymDocTypeDecl.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymExternalID.h"
#include "prolog/XmlSymWhiteSpace.h"
#include "prolog/XmlTokenName.h"

namespace qrx::prolog {

int XmlSymDocTypeDecl::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("DocTypeDecl"));
    // A lambda, like the next one, because the symbol is needed in both steps of a pass and each
    // symbol has a single owner.
    auto close = [] { return BreakLoop(Keyword(QStringLiteral(">"))); };
    auto subset = [] { return Seq(PushContext(Committing(Keyword(QStringLiteral("["))), 3)); };
    // With SYSTEM "a.dtd"> after the name, the first pass reads the space and the external
    // identifier; the second meets ">", whose code 1 ends the repetition as read.
    auto pass = Seq(OneOf(close(), std::make_unique<XmlSymWhiteSpace>(), subset()),
                    OneOf(close(), std::make_unique<XmlSymExternalID>(), subset()));
    auto definition =
        Seq(Committing(Keyword(QStringLiteral("<!DOCTYPE"))), std::make_unique<XmlSymWhiteSpace>(),
            Terminal(std::make_unique<XmlTokenName>(), QStringLiteral("Name")), Repeat(std::move(pass), 1));
    const int code = definition->ReadIt(XmlParser1, element);
    if (code == Read)
        LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
