/*
 * Reads the XML declaration, a run of misc items, and the document type declaration with a further
 * run. Each part may be absent, so input that starts with none of them still answers Read.
 */
#include "prolog/XmlSymProlog.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymDocTypeDecl.h"
#include "prolog/XmlSymMisc.h"
#include "prolog/XmlSymXMLDecl.h"

namespace qrx::prolog {

int XmlSymProlog::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("Prolog"));
    // The XML declaration has to be tried first: XmlSymPI would otherwise take the start of
    // "<?xml" for its own "<?".
    auto definition = Seq(CanBe(std::make_unique<XmlSymXMLDecl>()), Repeat(std::make_unique<XmlSymMisc>(), 0),
                          CanBe(Seq(std::make_unique<XmlSymDocTypeDecl>(), Repeat(std::make_unique<XmlSymMisc>(), 0))));
    const int code = definition->ReadIt(XmlParser1, element);
    LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
