#pragma once

#include <QChar>

namespace qrx::prolog {

// One character class of the XML grammar. The interface's own test answers false.
class XmlParserChar
{
public:
    virtual ~XmlParserChar() = default;
    virtual bool Equals(QChar strChar) const
    {
        Q_UNUSED(strChar);
        return false;
    }
};

} // namespace qrx::prolog
