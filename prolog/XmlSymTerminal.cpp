/*
 * Reads one token and acts on the outcome: a read applies the context changes and adds the leaf, a
 * miss gives the parser an exception and answers NoMatch.
 */
#include "prolog/XmlSymTerminal.h"

#include "prolog/XmlMonoParser.h"

namespace qrx::prolog {

int XmlSymTerminal::ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
{
    if (m_token && m_token->ReadIt(XmlParser1)) {
        if (IfSetPERefContextAfterRead)
            XmlParser1.PushPERefContext(PERefContext);
        if (IfPopPERefContextAfterRead)
            XmlParser1.PopPERefContext();
        if (!m_elementName.isEmpty())
            LasDOMNode1->AppendElementWithText(m_elementName, m_token->TokenString(), m_token->InputSourcePosition());
        return BreakLoopIfRead ? ReadBreakLoop : Read;
    }
    // Recorded for optional parts too, where CanBe or OneOf carries on, so an exception set here
    // does not yet mean that the parse fails. For a missing equals sign the message is: "=" is
    // expected.
    auto e = std::make_shared<ParseException>();
    XmlParser1.LetException(e);
    e->ConstructOnMessageAndLocator((m_token ? m_token->GetDescription() : QString()) + QStringLiteral(" is expected."),
                                    XmlParser1.Locator());
    return NoMatch;
}

} // namespace qrx::prolog
