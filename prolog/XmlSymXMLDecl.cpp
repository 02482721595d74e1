/*
 * Reads "<?xml", the version and then the remaining pseudo-attributes up to the closer, all under
 * an element attached only on success.
 */
#include "prolog/XmlSymXMLDecl.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymDecoratorSpcItem.h"
#include "prolog/XmlSymEncodingDecl.h"
#include "prolog/XmlSymSDDecl.h"
#include "prolog/XmlSymVersionInfo.h"

namespace qrx::prolog {

int XmlSymXMLDecl::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("XMLDecl"));
    auto pseudoAttributes = std::make_unique<XmlSymDecoratorSpcItem>();
    // Without an end keyword the decorator would answer Read at once and consume nothing.
    pseudoAttributes->SetEndKeyword(QStringLiteral("?>"));
    pseudoAttributes->AddSymbol(std::make_unique<XmlSymEncodingDecl>());
    pseudoAttributes->AddSymbol(std::make_unique<XmlSymSDDecl>());
    // The opener commits: a missing version or closer after it is 3, so the CanBe in XmlSymProlog
    // passes the failure on instead of treating the declaration as absent.
    auto definition = Seq(Committing(Keyword(QStringLiteral("<?xml"))), std::make_unique<XmlSymVersionInfo>(),
                          std::move(pseudoAttributes));
    const int code = definition->ReadIt(XmlParser1, element);
    if (code == Read)
        LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
