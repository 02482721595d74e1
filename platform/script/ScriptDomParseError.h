#pragma once

#include "platform/xml/DomParseError.h"

#include <QObject>

// Why a document's last load failed, as scripts see it (errorCode 0 after a
// successful load). A copy taken when the script asked.
class ScriptDomParseError : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int errorCode READ errorCode)
    Q_PROPERTY(QString reason READ reason)
    Q_PROPERTY(int line READ line)
    Q_PROPERTY(int linepos READ linepos)
    Q_PROPERTY(QString srcText READ srcText)
    Q_PROPERTY(int filepos READ filepos)
    Q_PROPERTY(QString url READ url)

public:
    explicit ScriptDomParseError(qrx::xml::DomParseError error)
        : m_error(std::move(error))
    { }

    int errorCode() const { return m_error.errorCode; }
    QString reason() const { return m_error.reason; }
    int line() const { return m_error.line; }
    int linepos() const { return m_error.linepos; }
    QString srcText() const { return m_error.srcText; }
    int filepos() const { return m_error.filepos; }
    QString url() const { return m_error.url; }

private:
    qrx::xml::DomParseError m_error;
};
