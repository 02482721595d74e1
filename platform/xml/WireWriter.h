#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <cstring>
#include <limits>
#include <new>

#include <libxml/xmlstring.h>

namespace qrx::xml::detail {

// Appends the tree wire's fields: numbers as they lie in memory (the two ends run on one
// machine), strings as a 32-bit length and their UTF-8 bytes.
class WireWriter
{
public:
    QByteArray out;

    void byte(char c) { out.append(c); }
    void u64(quint64 v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void u32(quint32 v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(const xmlChar* s)
    {
        const size_t n = s ? std::strlen(reinterpret_cast<const char*>(s)) : 0;
        if (n > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        u32(quint32(n));
        out.append(reinterpret_cast<const char*>(s), qsizetype(n));
    }
    // A string of the editor's, encoded straight into the bytes.
    void text(const QString& s)
    {
        const qsizetype at = out.size();
        const qsizetype most = m_encoder.requiredSpace(s.size());
        if (quint64(most) > std::numeric_limits<quint32>::max())
            throw std::bad_alloc();
        out.resize(at + qsizetype(sizeof(quint32)) + most);
        char* begin = out.data() + at + sizeof(quint32);
        char* end = m_encoder.appendToBuffer(begin, s);
        const quint32 n = quint32(end - begin);
        std::memcpy(out.data() + at, &n, sizeof n);
        out.resize(at + qsizetype(sizeof(quint32)) + n);
    }
    // A prefix, where none differs from an empty one.
    void maybe(const xmlChar* s)
    {
        byte(s ? 1 : 0);
        if (s)
            text(s);
    }

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

} // namespace qrx::xml::detail
