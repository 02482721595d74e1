/*
 * Makes a symbol optional by turning its NoMatch into Read, while codes 1 and 3 go through
 * unchanged.
 */
#pragma once

#include "prolog/XmlSymbol.h"

#include <memory>

namespace qrx::prolog {

// An optional part: absent (2) counts as read.
class XmlSymDecoratorCanBe : public XmlSymbol
{
public:
    void SetSymbol(std::unique_ptr<XmlSymbol> XmlSymbol1) { m_symbol = std::move(XmlSymbol1); }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override
    {
        if (!m_symbol)
            return Read;
        // The part reads into a fragment of its own, so nodes from an attempt that does not read
        // never reach the caller's node.
        const LasNodePtr fragment = LasDOMNode1->CreateFragment();
        const int code = m_symbol->ReadIt(XmlParser1, fragment);
        if (code == Read) {
            LasDOMNode1->AppendChild(fragment);
            return Read;
        }
        return code == NoMatch ? Read : code;
    }

private:
    std::unique_ptr<XmlSymbol> m_symbol;
};

} // namespace qrx::prolog
