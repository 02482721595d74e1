#pragma once

#include <QString>

#include <memory>

namespace qrx::prolog {

// Where a parse stands: a snapshot that does not follow the source after it was taken.
class Locator
{
public:
    qint32 LineNumber() const { return m_line; }
    void LetLineNumber(qint32 v) { m_line = v; }
    qint32 ColumnNumber() const { return m_column; }
    void LetColumnNumber(qint32 v) { m_column = v; }
    QString PublicId() const { return m_publicId; }
    void LetPublicId(const QString& v) { m_publicId = v; }
    QString SystemId() const { return m_systemId; }
    void LetSystemId(const QString& v) { m_systemId = v; }

    std::shared_ptr<Locator> Clone() const { return std::make_shared<Locator>(*this); }

private:
    qint32 m_line = 1;
    qint32 m_column = 1;
    QString m_publicId;
    QString m_systemId;
};

} // namespace qrx::prolog
