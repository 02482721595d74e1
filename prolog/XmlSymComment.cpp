/*
 * Reads a comment as opener, text and closer, with context 0 pushed from the opener to the closer.
 */
#include "prolog/XmlSymComment.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlTokenComment.h"

namespace qrx::prolog {

int XmlSymComment::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    // With an empty leaf name the text is still consumed, but no node is added for it.
    const QString leaf = XmlParser1.FilterMeaningfulNodes ? QString() : QStringLiteral("Comment");
    auto definition =
        Seq(PushContext(Committing(Keyword(QStringLiteral("<!--"))), 0),
            Terminal(std::make_unique<XmlTokenComment>(), leaf), PopContext(Keyword(QStringLiteral("-->"))));
    return definition->ReadIt(XmlParser1, LasDOMNode1);
}

} // namespace qrx::prolog
