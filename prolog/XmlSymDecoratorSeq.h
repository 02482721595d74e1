#pragma once

#include "prolog/XmlSymbol.h"

#include <memory>
#include <vector>

namespace qrx::prolog {

// A sequence: every symbol in order. The first one that does not read ends it;
// after a determinant that failure becomes 3.
class XmlSymDecoratorSeq : public XmlSymbol
{
public:
    void AddSymbol(std::unique_ptr<XmlSymbol> XmlSymbol1) { m_symbols.push_back(std::move(XmlSymbol1)); }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override
    {
        const LasNodePtr fragment = LasDOMNode1->CreateFragment();
        bool determinantRead = false;
        for (const auto& s : m_symbols) {
            const int code = s->ReadIt(XmlParser1, fragment);
            if (code != Read)
                return determinantRead ? Failed : code;
            if (s->Determinant())
                determinantRead = true;
        }
        LasDOMNode1->AppendChild(fragment);
        return Read;
    }

private:
    std::vector<std::unique_ptr<XmlSymbol>> m_symbols;
};

} // namespace qrx::prolog
