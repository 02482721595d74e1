/*
 * Reads white space, the keyword, an equals sign and a quoted version number. Unlike the other
 * pseudo-attributes it takes the leading white space itself, because XmlSymXMLDecl places it
 * directly after "<?xml", outside XmlSymDecoratorSpcItem.
 */
#include "prolog/XmlSymVersionInfo.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymEq.h"
#include "prolog/XmlSymWhiteSpace.h"
#include "prolog/XmlTokenVersionNum.h"

namespace qrx::prolog {

int XmlSymVersionInfo::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const QString version = QStringLiteral("version");
    // One argument supplies both quotes, so they have to be the same character.
    auto quoted = [&](const QString& quote) {
        return Seq(Keyword(quote), Terminal(std::make_unique<XmlTokenVersionNum>(), version), Keyword(quote));
    };
    auto definition = Seq(std::make_unique<XmlSymWhiteSpace>(), Keyword(version), std::make_unique<XmlSymEq>(),
                          OneOf(quoted(QStringLiteral("\"")), quoted(QStringLiteral("'"))));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
