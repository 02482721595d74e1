#include "prolog/XmlCharTable.h"

#include "platform/xml/XmlNames.h"

namespace qrx::prolog {

// One set of XML 1.0 character tables serves the DOM, the toolkit and this parser.
bool XmlCharTable::IsLetter(uint code)
{
    return qrx::xml::names::isLetter(code);
}
bool XmlCharTable::IsCombiningChar(uint code)
{
    return qrx::xml::names::isCombiningChar(code);
}
bool XmlCharTable::IsDigit(uint code)
{
    return qrx::xml::names::isDigit(code);
}
bool XmlCharTable::IsExtender(uint code)
{
    return qrx::xml::names::isExtender(code);
}

} // namespace qrx::prolog
