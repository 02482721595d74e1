/*
 * Reads the keyword, an equals sign and a quoted encoding name; the white space in front is read
 * by the XmlSymDecoratorSpcItem that holds this symbol.
 */
#include "prolog/XmlSymEncodingDecl.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymEq.h"
#include "prolog/XmlTokenEncname.h"

namespace qrx::prolog {

int XmlSymEncodingDecl::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const QString encoding = QStringLiteral("encoding");
    // The same quote goes in front and behind, so "UTF-8" and 'UTF-8' both read but a mixed pair
    // does not.
    auto quoted = [&](const QString& quote) {
        return Seq(Keyword(quote), Terminal(std::make_unique<XmlTokenEncname>(), encoding), Keyword(quote));
    };
    auto definition = Seq(Keyword(encoding), std::make_unique<XmlSymEq>(),
                          OneOf(quoted(QStringLiteral("\"")), quoted(QStringLiteral("'"))));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
