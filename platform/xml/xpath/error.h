#pragma once

#include <QString>
#include <exception>

namespace qrx::xml::xpath {

// Raised by the lexer, the parsers and the evaluator. The selection entry point turns it
// into a DomError (E_FAIL) whose description is description().
class XPathError : public std::exception
{
public:
    // position: 0-based character offset into the expression, or -1 when none applies
    XPathError(QString message, int position, QString expression = {});

    const QString& message() const { return m_message; }
    int position() const { return m_position; }
    const QString& expression() const { return m_expression; }
    void setExpression(const QString& expr) { m_expression = expr; }
    // "message at position N in: expr" (position 1-based for people)
    QString description() const;
    const char* what() const noexcept override;

private:
    QString m_message;
    int m_position;
    QString m_expression;
    mutable QByteArray m_what;
};

} // namespace qrx::xml::xpath
