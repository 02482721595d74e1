/*
 * Builds text in a buffer padded with spaces, of which only the first m_count units are text.
 * Every append first makes room through reserveFor and then writes from m_count on; a write
 * without that call could run over the end.
 */
#include "core/StringAdder.h"

#include <cstring>

namespace {
constexpr qsizetype kInitialCapacity = 10000;
constexpr qsizetype kStep = 10000;
} // namespace

StringAdder::StringAdder()
    : m_buffer(kInitialCapacity, QLatin1Char(' '))
{ }

void StringAdder::reserveFor(qsizetype n, qsizetype growth)
{
    // The buffer grows once only, so growth must be at least n. With 9,990 units held, appending
    // 20 needs 10,010, and the 10,000 grow by 10,040 to 20,040.
    if (m_count + n > m_buffer.size())
        m_buffer.append(QString(growth, QLatin1Char(' ')));
}

void StringAdder::copy(const QString& s)
{
    if (s.isEmpty())
        return;
    std::memcpy(m_buffer.data() + m_count, s.constData(), size_t(s.size()) * sizeof(QChar));
    m_count += s.size();
}

void StringAdder::Append(const QString& s)
{
    reserveFor(s.size(), kStep + 2 * s.size());
    copy(s);
}

void StringAdder::Append2(const QString& a, const QString& b)
{
    const qsizetype n = a.size() + b.size();
    reserveFor(n, kStep + 2 * n);
    copy(a);
    copy(b);
}

void StringAdder::Append3(const QString& a, const QString& b, const QString& c)
{
    const qsizetype n = a.size() + b.size() + c.size();
    reserveFor(n, kStep + 2 * n);
    copy(a);
    copy(b);
    copy(c);
}

void StringAdder::AppendCode(qint32 code)
{
    AppendUnit(char16_t(quint32(code) & 0xFFFFu));
}

void StringAdder::AppendUnit(char16_t unit)
{
    reserveFor(1, kStep);
    m_buffer.data()[m_count++] = QChar(unit);
}

QString StringAdder::Text() const
{
    return QString(m_buffer.constData(), m_count);
}
