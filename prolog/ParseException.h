/*
 * Ties a failure message to the place where it arose: one call stores both, and the position and
 * identifier getters pass on what the stored locator says.
 */
#pragma once

#include "prolog/Locator.h"

#include <QString>

#include <memory>

namespace qrx::prolog {

// The reason and place of the last token that a parse could not find.
class ParseException
{
public:
    // 0 means that there is no locator, since a fresh Locator starts at 1.
    qint32 LineNumber() const { return m_locator ? m_locator->LineNumber() : 0; }
    qint32 ColumnNumber() const { return m_locator ? m_locator->ColumnNumber() : 0; }
    QString PublicId() const { return m_locator ? m_locator->PublicId() : QString(); }
    QString SystemId() const { return m_locator ? m_locator->SystemId() : QString(); }
    QString Reason() const { return m_reason; }
    QString SourceText() const { return m_sourceText; }
    void LetSourceText(const QString& v) { m_sourceText = v; }

    // The locator is shared, not cloned, so later changes to it show here.
    void ConstructOnMessageAndLocator(const QString& strMessage, std::shared_ptr<Locator> Locator1)
    {
        m_reason = strMessage;
        m_locator = std::move(Locator1);
    }

private:
    QString m_reason;
    QString m_sourceText;
    std::shared_ptr<Locator> m_locator;
};

} // namespace qrx::prolog
