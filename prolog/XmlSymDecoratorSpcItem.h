#pragma once

#include "prolog/XmlSymbol.h"

#include <memory>
#include <vector>

namespace qrx::prolog {

class XmlSymTerminal;

// Items separated by white space, in any order and number, up to an end keyword
// (white space allowed before it): the pseudo-attributes of the XML declaration.
class XmlSymDecoratorSpcItem : public XmlSymbol
{
public:
    XmlSymDecoratorSpcItem();
    ~XmlSymDecoratorSpcItem() override;
    void AddSymbol(std::unique_ptr<XmlSymbol> XmlSymbol1) { m_items.push_back(std::move(XmlSymbol1)); }
    void SetEndKeyword(const QString& strKeyword);
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;

private:
    std::vector<std::unique_ptr<XmlSymbol>> m_items;
    std::unique_ptr<XmlSymTerminal> m_end;
};

} // namespace qrx::prolog
