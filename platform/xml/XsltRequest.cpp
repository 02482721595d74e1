#include "platform/xml/XsltRequest.h"

#include <QDataStream>
#include <QIODevice>

namespace qrx::xml::detail {

namespace {

constexpr quint32 kMagic = 0x51585231; // "QXR1"

} // namespace

QByteArray XsltRequest::encode() const
{
    QByteArray bytes;
    bytes.reserve(source.size() + sheet.size() + 4096);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << quint8(output) << source << sourceUrl << sheet << sheetUrl << memoryLimit << blockLimit << pauseAt
        << ownCopies;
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
    in >> output >> out.source >> out.sourceUrl >> out.sheet >> out.sheetUrl >> out.memoryLimit >> out.blockLimit
        >> out.pauseAt >> out.ownCopies;
    if (in.status() != QDataStream::Ok || output > quint8(Output::Tree))
        return false;
    out.output = Output(output);
    return true;
}

} // namespace qrx::xml::detail
