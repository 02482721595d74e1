/*
 * Carries a transform request across the pipe to the worker: head() streams the bounds, URLs,
 * catalog and both tree sizes, the trees' raw bytes follow, and decode() takes the joined buffer
 * apart. Both must keep the same field order and stream version, since nothing in the bytes labels
 * a field.
 */
#include "platform/xml/XsltRequest.h"

#include <QDataStream>
#include <QIODevice>

namespace qrx::xml::detail {

namespace {

constexpr quint32 kMagic = 0x51585232; // "QXR2"

} // namespace

QByteArray XsltRequest::head() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << quint8(output) << sourceUrl << sheetUrl << memoryLimit << blockLimit << pauseAt << ownCopies
        << qint64(source.size()) << qint64(sheet.size());
    return bytes;
}

bool XsltRequest::decode(const QByteArray& bytes, XsltRequest& out)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint8 output = 0;
    in >> magic;
    if (magic != kMagic)
        return false;
    qint64 sourceSize = -1;
    qint64 sheetSize = -1;
    in >> output >> out.sourceUrl >> out.sheetUrl >> out.memoryLimit >> out.blockLimit >> out.pauseAt >> out.ownCopies
        >> sourceSize >> sheetSize;
    if (in.status() != QDataStream::Ok || output > quint8(Output::Tree))
        return false;
    const qint64 at = in.device()->pos();
    // The trees must fill the rest exactly: after a 100-byte head with sizes 30 and 20, a buffer
    // of 150 bytes passes and one of 149 fails.
    if (sourceSize < 0 || sheetSize < 0 || bytes.size() - at != sourceSize + sheetSize)
        return false;
    out.output = Output(output);
    out.source = QByteArray::fromRawData(bytes.constData() + at, qsizetype(sourceSize));
    out.sheet = QByteArray::fromRawData(bytes.constData() + at + sourceSize, qsizetype(sheetSize));
    return true;
}

} // namespace qrx::xml::detail
