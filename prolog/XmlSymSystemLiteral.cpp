/*
 * Reads text between two equal quotes, trying double quotes first.
 */
#include "prolog/XmlSymSystemLiteral.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlTokenReadUntil.h"

namespace qrx::prolog {

int XmlSymSystemLiteral::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    auto quoted = [&](const QString& quote) {
        // The token is given the quote it has to stop at, and the closing keyword then reads that
        // quote. The other kind of quote may therefore appear in the text.
        return Seq(Keyword(quote), Terminal(std::make_unique<XmlTokenReadUntil>(quote), m_elementName), Keyword(quote));
    };
    auto definition = OneOf(quoted(QStringLiteral("\"")), quoted(QStringLiteral("'")));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
