#pragma once

#include <QString>

#include <cstring>
#include <vector>

#include <libxml/xmlstring.h>

namespace qrx::xml::detail {

// Reads the tree wire's fields (see WireWriter); past the end of the bytes every read gives an
// empty value and ok() turns false for good.
class WireReader
{
public:
    WireReader(const char* begin, const char* end)
        : m_p(begin)
        , m_end(end)
    { }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_p >= m_end; }
    char byte()
    {
        if (!need(1))
            return 0;
        return *m_p++;
    }
    template <class T>
    T number()
    {
        T v{};
        if (need(sizeof v)) {
            std::memcpy(&v, m_p, sizeof v);
            m_p += sizeof v;
        }
        return v;
    }
    // NUL-terminated in `scratch`, valid until the next call.
    const xmlChar* text() { return textInto(m_scratch); }
    // A string in place, not NUL-terminated: null with an empty length when the bytes end.
    const char* view(quint32* length)
    {
        *length = number<quint32>();
        if (!need(*length)) {
            *length = 0;
            return nullptr;
        }
        const char* p = m_p;
        m_p += *length;
        return p;
    }
    // A string as the editor keeps text.
    QString string()
    {
        quint32 n = 0;
        const char* p = view(&n);
        return QString::fromUtf8(p, n);
    }
    // A second string, kept apart from text()'s.
    const xmlChar* text2() { return textInto(m_scratch2); }

private:
    const xmlChar* textInto(std::vector<char>& scratch)
    {
        const quint32 n = number<quint32>();
        if (!need(n))
            return nullptr;
        scratch.assign(m_p, m_p + n);
        scratch.push_back(0);
        m_p += n;
        return reinterpret_cast<const xmlChar*>(scratch.data());
    }
    bool need(size_t n)
    {
        if (!m_ok || size_t(m_end - m_p) < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
    std::vector<char> m_scratch;
    std::vector<char> m_scratch2;
};

} // namespace qrx::xml::detail
