#include "platform/script/ScriptText.h"

#include "platform/fs/SystemCodePage.h"

#include <QStringDecoder>

namespace {

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

QString ScriptText::DecodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return Decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return Decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    if (bytes.contains('\0')) {
        // Without a mark: the zero high bytes of ASCII text tell the byte order.
        qsizetype evenZeros = 0, oddZeros = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0')
                ++(i % 2 ? oddZeros : evenZeros);
        }
        return Decode(oddZeros >= evenZeros ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, bytes);
    }
    // Valid UTF-8 is taken as UTF-8: a code-page file with characters past
    // ASCII is almost never valid UTF-8 by chance.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return SystemCodePage::Decode(bytes);
}

QString ScriptText::PrepareCode(const QString& code)
{
    if (code.startsWith(QChar(0xFEFF)))
        return code.mid(1);
    return code;
}
