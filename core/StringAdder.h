#pragma once

#include <QString>

// Growable UTF-16 text builder: appends copy code units into spare capacity;
// when the capacity runs out the buffer grows by 10,000 units plus twice the
// appended length, so long runs of small appends rarely reallocate. Units are
// copied as they are (surrogate pairs pass as two units). Not shared between
// threads.
class StringAdder
{
public:
    StringAdder();

    void Append(const QString& s);
    void Append2(const QString& a, const QString& b);
    void Append3(const QString& a, const QString& b, const QString& c);
    // Appends one code unit: the value modulo 65,536.
    void AppendCode(qint32 code);
    void AppendUnit(char16_t unit);

    // The text built so far; the builder is unchanged.
    QString Text() const;
    // Forgets the text; the capacity stays.
    void Clear() { m_count = 0; }

    qsizetype Count() const { return m_count; }
    qsizetype Capacity() const { return m_buffer.size(); }

private:
    void reserveFor(qsizetype n, qsizetype growth);
    void copy(const QString& s);

    QString m_buffer;
    qsizetype m_count = 0;
};
