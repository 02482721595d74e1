#pragma once

#include "prolog/LasNode.h"

namespace qrx::prolog {

class XmlMonoParser;

// A grammar symbol: reads itself at the parser's position into a node and answers
// one of the result codes below. The interface's own ReadIt answers 0.
class XmlSymbol
{
public:
    enum Result : int {
        Read = 0,          // read; its nodes were added
        ReadBreakLoop = 1, // read, and the enclosing repetition ends here
        NoMatch = 2,       // the symbol did not begin here
        Failed = 3,        // the construct began (a determinant was read) and then broke off
    };

    virtual ~XmlSymbol() = default;
    virtual int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1)
    {
        Q_UNUSED(XmlParser1);
        Q_UNUSED(LasDOMNode1);
        return Read;
    }
    bool Determinant() const { return m_determinant; }
    void SetDeterminant(bool on) { m_determinant = on; }

private:
    bool m_determinant = false;
};

} // namespace qrx::prolog
