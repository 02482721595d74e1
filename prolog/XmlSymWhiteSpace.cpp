/*
 * Handles a single token the way XmlSymTerminal does, but lets a parser setting decide at each
 * read whether a leaf is added.
 */
#include "prolog/XmlSymWhiteSpace.h"

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlTokenWhiteSpace.h"

namespace qrx::prolog {

int XmlSymWhiteSpace::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    XmlTokenWhiteSpace token;
    if (token.ReadIt(XmlParser1)) {
        if (XmlParser1.PreserveWhiteSpace)
            LasDOMNode1->AppendElementWithText(QStringLiteral("Whitespace"), token.TokenString(),
                                               token.InputSourcePosition());
        return Read;
    }
    // Set even where white space is optional, as around the sign in XmlSymEq; there CanBe turns
    // the NoMatch into Read and the reading goes on.
    auto e = std::make_shared<ParseException>();
    XmlParser1.LetException(e);
    e->ConstructOnMessageAndLocator(token.GetDescription() + QStringLiteral(" is expected."), XmlParser1.Locator());
    return NoMatch;
}

} // namespace qrx::prolog
