#pragma once

#include <QString>

namespace qrx::prolog {

class XmlMonoParser;

// A token of the grammar. After a successful ReadIt it holds the text read and the
// 1-based index where that text began; a failed read leaves it alone. The
// interface's own ReadIt answers false.
class XmlToken
{
public:
    virtual ~XmlToken() = default;
    virtual bool ReadIt(XmlMonoParser& XmlParser1)
    {
        Q_UNUSED(XmlParser1);
        return false;
    }
    QString TokenString() const { return m_text; }
    void LetTokenString(const QString& text) { m_text = text; }
    // The name used in failure messages.
    virtual QString GetDescription() const { return {}; }
    qint32 InputSourcePosition() const { return m_position; }
    void LetInputSourcePosition(qint32 index) { m_position = index; }

private:
    QString m_text;
    qint32 m_position = 0;
};

} // namespace qrx::prolog
