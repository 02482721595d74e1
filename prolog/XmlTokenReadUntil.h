#pragma once

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// Everything up to, not including, a terminator (to the end when it never comes).
class XmlTokenReadUntil : public XmlToken
{
public:
    XmlTokenReadUntil() = default;
    explicit XmlTokenReadUntil(const QString& until) { SetUntil(until); }
    void SetUntil(const QString& until)
    {
        m_until = until;
        LetTokenString(until);
    }
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadUntil(m_until, *this); }
    QString GetDescription() const override { return QLatin1Char('"') + TokenString() + QLatin1Char('"'); }

private:
    QString m_until;
};

} // namespace qrx::prolog
