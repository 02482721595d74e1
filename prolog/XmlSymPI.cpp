/*
 * Reads a target and optional data between "<?" and "?>", with context 0 pushed in between. The
 * opener commits, so a missing target or closer after it answers 3.
 */
#include "prolog/XmlSymPI.h"

#include "prolog/XmlSymBuild.h"
#include "prolog/XmlSymWhiteSpace.h"
#include "prolog/XmlTokenPIContent.h"
#include "prolog/XmlTokenPITarget.h"

namespace qrx::prolog {

int XmlSymPI::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    using namespace build;
    const LasNodePtr element = LasDOMNode1->CreateElement(QStringLiteral("PI"));
    // In "<?a b?>" the leaves hold a and b; in "<?a?>" the optional part finds no white space and
    // the closer follows directly. Data is read only with white space in front of it.
    auto definition = Seq(PushContext(Committing(Keyword(QStringLiteral("<?"))), 0),
                          Terminal(std::make_unique<XmlTokenPITarget>(), QStringLiteral("PITarget")),
                          CanBe(Seq(std::make_unique<XmlSymWhiteSpace>(),
                                    Terminal(std::make_unique<XmlTokenPIContent>(), QStringLiteral("PIContent")))),
                          PopContext(Keyword(QStringLiteral("?>"))));
    const int code = definition->ReadIt(XmlParser1, element);
    if (code == Read)
        LasDOMNode1->AppendChild(element);
    return code;
}

} // namespace qrx::prolog
