#pragma once

#include "prolog/XmlSymbol.h"

#include <memory>
#include <vector>

namespace qrx::prolog {

// A choice: the first alternative that reads. An alternative that failed after its
// determinant (3) or asked to end a loop (1) ends the choice with that code.
class XmlSymDecoratorOneOf : public XmlSymbol
{
public:
    void AddSymbol(std::unique_ptr<XmlSymbol> XmlSymbol1) { m_symbols.push_back(std::move(XmlSymbol1)); }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override
    {
        if (m_symbols.empty())
            return Read;
        const LasNodePtr fragment = LasDOMNode1->CreateFragment();
        for (const auto& s : m_symbols) {
            const int code = s->ReadIt(XmlParser1, fragment);
            if (code == Read) {
                LasDOMNode1->AppendChild(fragment);
                return Read;
            }
            if (code != NoMatch)
                return code;
        }
        return NoMatch;
    }

private:
    std::vector<std::unique_ptr<XmlSymbol>> m_symbols;
};

} // namespace qrx::prolog
