/*
 * Reads the keyword, an equals sign and a quoted yes or no; as with the encoding, the white space
 * in front is left to the enclosing decorator.
 */
#include "prolog/XmlSymSDDecl.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymEq.h"

namespace qrx::prolog {

int XmlSymSDDecl::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const QString standalone = QStringLiteral("standalone");
    auto quoted = [&](const QString& quote) {
        // The value is itself a keyword that carries the leaf, so its case must match, and the
        // closing quote right after it rules out longer words such as "yesterday".
        return Seq(Keyword(quote),
                   OneOf(Keyword(QStringLiteral("yes"), standalone), Keyword(QStringLiteral("no"), standalone)),
                   Keyword(quote));
    };
    auto definition = Seq(Keyword(standalone), std::make_unique<XmlSymEq>(),
                          OneOf(quoted(QStringLiteral("\"")), quoted(QStringLiteral("'"))));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
