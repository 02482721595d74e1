/*
 * Matches one fixed text, which also serves as the token's name in failure messages.
 */
#pragma once

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// A keyword, matched case-sensitively at the current position.
class XmlTokenKeyword : public XmlToken
{
public:
    XmlTokenKeyword() = default;
    explicit XmlTokenKeyword(const QString& keyword) { SetKeyword(keyword); }
    void SetKeyword(const QString& keyword)
    {
        m_keyword = keyword;
        // Filled in before any read because GetDescription builds on it: a keyword that was never
        // found can still be named in the message, with quotes around it.
        LetTokenString(keyword);
    }
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadKeyword(m_keyword, *this); }
    QString GetDescription() const override { return QLatin1Char('"') + TokenString() + QLatin1Char('"'); }

private:
    QString m_keyword;
};

} // namespace qrx::prolog
