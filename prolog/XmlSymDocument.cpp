/*
 * Wraps the prolog in an element that stays detached until the prolog has read, so a failed parse
 * adds nothing to the caller's node.
 */
#include "prolog/XmlSymDocument.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymProlog.h"

namespace qrx::prolog {

int XmlSymDocument::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("Document"));
    const int code = Seq(std::make_unique<XmlSymProlog>())->ReadIt(XmlParser1, element);
    if (code == Read)
        LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
