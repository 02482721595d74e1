#include "platform/xml/Serializer.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <QSaveFile>

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <cerrno>
#include <memory>

namespace qrx::xml {

using namespace detail;

namespace {

struct Binding
{
    QString prefix;
    QString uri;
};

// Receives the text of a save a piece at a time, as it is written. A piece never ends between
// the two halves of a surrogate pair, so each one encodes on its own to the bytes the whole
// text would give.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void write(QStringView piece) = 0;
};

// The text being written, gathered in pieces: joined once at the end, or handed to a sink as
// each piece fills so that a save never holds the whole text. One string growing by doubling
// takes a fresh block at each step, and the last steps for a large document are blocks the
// heap maps on their own (a 10 MB document's text ends in a 32 MB block), whose pages fault in
// one by one on every call: that cost more than the writing.
class Output
{
public:
    Output() = default;
    explicit Output(Sink* sink)
        : m_sink(sink)
    { }

    Output& operator+=(QStringView s)
    {
        append(s.data(), s.size());
        return *this;
    }
    Output& operator+=(QLatin1StringView s)
    {
        room(s.size());
        m_current.append(s);
        return *this;
    }
    Output& operator+=(QChar c)
    {
        room(1);
        m_current.append(c);
        return *this;
    }
    void append(const QChar* p, qsizetype n)
    {
        if (n > kPiece) {
            if (m_sink) {
                // In pieces through the buffer, which keeps pairs together.
                while (n > 0) {
                    room(1);
                    const qsizetype part = qMin(n, kPiece - m_current.size());
                    m_current.append(p, part);
                    p += part;
                    n -= part;
                }
                return;
            }
            flush();
            m_pieces.push_back(QString(p, n));
            m_flushed += n;
            return;
        }
        room(n);
        m_current.append(p, n);
    }
    QString take()
    {
        if (m_pieces.empty())
            return std::move(m_current);
        flush();
        qsizetype total = 0;
        for (const QString& piece : m_pieces)
            total += piece.size();
        QString text;
        text.reserve(total);
        for (const QString& piece : m_pieces)
            text += piece;
        m_pieces.clear();
        m_flushed = 0;
        return text;
    }
    // Hands what is left to the sink.
    void finish()
    {
        if (!m_current.isEmpty())
            m_sink->write(m_current);
        m_flushed += m_current.size();
        m_current.resize(0);
    }
    qsizetype size() const { return m_flushed + m_current.size(); }

private:
    static constexpr qsizetype kPiece = 32 * 1024;

    void room(qsizetype n)
    {
        if (m_current.size() + n > kPiece)
            flush();
        if (m_current.capacity() < kPiece)
            m_current.reserve(kPiece);
    }
    void flush()
    {
        if (m_sink) {
            // A high surrogate waits for its other half; the buffer is kept for the next piece.
            qsizetype n = m_current.size();
            if (n > 0 && m_current.at(n - 1).isHighSurrogate())
                --n;
            if (n > 0)
                m_sink->write(QStringView(m_current).left(n));
            m_flushed += n;
            m_current.remove(0, n);
            return;
        }
        m_flushed += m_current.size();
        if (!m_current.isEmpty())
            m_pieces.push_back(std::move(m_current));
        m_current = QString();
    }

    Sink* m_sink = nullptr;
    std::vector<QString> m_pieces;
    QString m_current;
    qsizetype m_flushed = 0;
};

// Writes nodes as markup to `Out`: the UTF-16 text of `Output`, or the UTF-8 bytes of a save.
template <class Out>
class Writer
{
public:
    Writer() = default;
    template <class Target>
    explicit Writer(Target* target)
        : out(target)
    { }

    Out out;
    // Writing stops once the output holds this many characters; negative: no
    // limit.
    qsizetype limit = -1;

    bool full() const { return limit >= 0 && out.size() >= limit; }
    // What ends each top-level node, and whether the last one gets it too.
    QLatin1StringView lineEnd{"\r\n"};
    bool finalLineEnd = true;
    // Line breaks inside the content as CR LF, for a file read with them.
    bool crLf = false;

    void node(const NodeImpl* n)
    {
        switch (n->type) {
        case DomNodeType::Element:
            element(n);
            break;
        case DomNodeType::Attribute:
            out += n->name->qname;
            out += QLatin1String("=\"");
            attrValue(n);
            out += QLatin1Char('"');
            break;
        case DomNodeType::Text:
            escapeText(clip(n->value));
            break;
        case DomNodeType::CDataSection:
            out += QLatin1String("<![CDATA[");
            verbatim(clip(n->value));
            out += QLatin1String("]]>");
            break;
        case DomNodeType::Comment:
            out += QLatin1String("<!--");
            verbatim(clip(n->value));
            out += QLatin1String("-->");
            break;
        case DomNodeType::ProcessingInstruction:
            out += QLatin1String("<?");
            out += n->name->qname;
            if (!n->value.isEmpty()) {
                out += QLatin1Char(' ');
                verbatim(clip(n->value));
            }
            out += QLatin1String("?>");
            break;
        case DomNodeType::EntityReference:
            out += QLatin1Char('&');
            out += n->name->qname;
            out += QLatin1Char(';');
            break;
        case DomNodeType::DocumentType:
            doctype(static_cast<const DoctypeImpl*>(n));
            break;
        case DomNodeType::Entity:
            entity(static_cast<const EntityImpl*>(n));
            break;
        case DomNodeType::Notation: {
            auto* e = static_cast<const EntityImpl*>(n);
            out += QLatin1String("<!NOTATION ") + n->name->qname;
            externalId(e->publicId, e->systemId);
            out += QLatin1Char('>');
            break;
        }
        case DomNodeType::Document:
            for (const NodeImpl* c = n->first; c && !full(); c = c->next) {
                node(c);
                if (c->next || finalLineEnd)
                    out += lineEnd;
            }
            break;
        case DomNodeType::DocumentFragment:
            for (const NodeImpl* c = n->first; c && !full(); c = c->next)
                node(c);
            break;
        }
    }

private:
    // The part of a value that can still reach the output under the limit:
    // escaping only lengthens a text, so as many characters as are missing
    // are enough.
    QStringView clip(const QString& s) const
    {
        if (limit < 0)
            return s;
        return QStringView(s).left(qMax<qsizetype>(0, limit - out.size()));
    }

    std::vector<Binding> scope;

    // The URI bound to prefix in scope, null when none is; a reference, not a copy, as
    // this runs for every element written.
    const QString* lookup(const QString& prefix) const
    {
        if (prefix == QLatin1String("xml"))
            return &xmlNamespaceUri();
        for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
            if (it->prefix == prefix)
                return &it->uri;
        }
        return nullptr;
    }

    // Writes the element and its content. A work list instead of recursion:
    // trees built through the DOM may nest deeper than the stack allows.
    void element(const NodeImpl* top)
    {
        struct Open
        {
            const NodeImpl* e;
            size_t mark;
        };
        std::vector<Open> open;
        const NodeImpl* n = top;
        for (;;) {
            if (full())
                return;
            if (n->type == DomNodeType::Element) {
                const size_t mark = scope.size();
                if (startTag(n)) {
                    open.push_back({n, mark});
                    n = n->first;
                    continue;
                }
                scope.resize(mark);
            } else {
                node(n);
            }
            // n is written: on to its next sibling, closing the elements it ends.
            for (;;) {
                if (open.empty())
                    return;
                if (n->next) {
                    n = n->next;
                    break;
                }
                const Open done = open.back();
                open.pop_back();
                out += QLatin1String("</");
                out += done.e->name->qname;
                out += QLatin1Char('>');
                scope.resize(done.mark);
                n = done.e;
            }
        }
    }

    // Writes the start tag, bringing the element's declarations into scope;
    // an empty element is closed at once. True when content follows.
    bool startTag(const NodeImpl* e)
    {
        const size_t mark = scope.size();
        const auto& attrs = asElement(e)->attrs;
        out += QLatin1Char('<');
        out += e->name->qname;
        // Declarations written on the element come into scope first.
        for (const NodeImpl* a : attrs) {
            if (a->name->uri == xmlnsNamespaceUri() && (a->flags & FlagSpecified)) {
                const QString prefix = a->name->qname == QLatin1String("xmlns") ? QString() : a->name->local;
                scope.push_back({prefix, a->value});
            }
        }
        auto declare = [&](const QString& prefix, const QString& uri) {
            out += prefix.isEmpty() ? QStringLiteral(" xmlns=\"")
                                    : QStringLiteral(" xmlns:") + prefix + QLatin1String("=\"");
            escapeAttr(uri);
            out += QLatin1Char('"');
            scope.push_back({prefix, uri});
        };
        {
            const QString* bound = lookup(e->name->prefix);
            if (e->name->prefix.isEmpty()) {
                if (bound ? *bound != e->name->uri : !e->name->uri.isEmpty())
                    declare(QString(), e->name->uri);
            } else if ((!bound || *bound != e->name->uri) && !e->name->uri.isEmpty()) {
                declare(e->name->prefix, e->name->uri);
            }
        }
        for (const NodeImpl* a : attrs) {
            if (!(a->flags & FlagSpecified))
                continue;
            const QualifiedName* an = a->name;
            if (an->prefix.isEmpty()) { // the common case: written as it stands
                out += QLatin1Char(' ');
                out += an->qname;
                out += QLatin1String("=\"");
                attrValue(a);
                out += QLatin1Char('"');
                continue;
            }
            QString prefix = an->prefix;
            if (an->uri != xmlnsNamespaceUri() && !an->uri.isEmpty()) {
                const QString* bound = lookup(prefix);
                if (!bound || *bound != an->uri) {
                    // The prefix is taken on this element for another URI: writing a second
                    // declaration of it would not be well-formed, and redeclaring the element's
                    // own prefix would move the element, so use a fresh prefix.
                    bool takenHere = prefix == e->name->prefix;
                    for (size_t i = mark; i < scope.size(); ++i)
                        takenHere = takenHere || scope[i].prefix == prefix;
                    if (takenHere)
                        prefix = freshPrefix(mark);
                    declare(prefix, an->uri);
                }
            }
            out += QLatin1Char(' ');
            if (prefix == an->prefix)
                out += an->qname;
            else
                out += prefix + QLatin1Char(':') + an->local;
            out += QLatin1String("=\"");
            attrValue(a);
            out += QLatin1Char('"');
        }
        if (!e->first) {
            out += QLatin1String("/>");
            return false;
        }
        out += QLatin1Char('>');
        return true;
    }

    QString freshPrefix(size_t mark) const
    {
        for (int i = 0;; ++i) {
            const QString p = QStringLiteral("ns%1").arg(i);
            bool used = false;
            for (size_t k = mark; k < scope.size(); ++k)
                used = used || scope[k].prefix == p;
            if (!used)
                return p;
        }
    }

    // Copies s to the output, replacing each character entityFor names by that reference.
    // A template, so that the test of each character is inlined.
    template <class F>
    void escapeWith(QStringView s, F entityFor)
    {
        if constexpr (requires { out.appendEscaped(s, entityFor); }) {
            out.appendEscaped(s, entityFor);
            return;
        }
        const QChar* p = s.constData();
        const qsizetype n = s.size();
        qsizetype run = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i].unicode() > u'>')
                continue; // every character either escape replaces comes before '>'
            const char* rep = entityFor(p[i].unicode());
            if (!rep)
                continue;
            out.append(p + run, i - run);
            out += QLatin1String(rep);
            run = i + 1;
        }
        out.append(p + run, n - run);
    }

    static const char* textEscape(char16_t c)
    {
        switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '\r':
            return "&#13;";
        default:
            return nullptr;
        }
    }

    void escapeText(QStringView s)
    {
        if (crLf)
            escapeWith(s, [](char16_t c) { return c == '\n' ? "\r\n" : textEscape(c); });
        else
            escapeWith(s, textEscape);
    }

    // Comments, CDATA and PIs: as they stand but for their line breaks.
    void verbatim(QStringView s)
    {
        if (crLf)
            escapeWith(s, [](char16_t c) -> const char* { return c == '\n' ? "\r\n" : nullptr; });
        else
            out += s;
    }

    // The value as its file wrote it while it is unchanged, else escaped.
    void attrValue(const NodeImpl* a)
    {
        if (const QString* source = (a->flags & FlagSourceText) ? sourceTextOf(a) : nullptr)
            out += clip(*source);
        else
            escapeAttr(clip(a->value));
    }

    // Attribute values also keep tabs and line ends, which a parser would otherwise normalise away.
    void escapeAttr(QStringView s)
    {
        escapeWith(s, [](char16_t c) -> const char* {
            switch (c) {
            case '&':
                return "&amp;";
            case '<':
                return "&lt;";
            case '"':
                return "&quot;";
            case '\t':
                return "&#9;";
            case '\n':
                return "&#10;";
            case '\r':
                return "&#13;";
            default:
                return nullptr;
            }
        });
    }

    void externalId(const QString& publicId, const QString& systemId)
    {
        if (!publicId.isEmpty())
            out += QLatin1String(" PUBLIC \"") + publicId + QLatin1String("\" \"") + systemId + QLatin1Char('"');
        else if (!systemId.isEmpty())
            out += QLatin1String(" SYSTEM \"") + systemId + QLatin1Char('"');
    }

    void doctype(const DoctypeImpl* dt)
    {
        if (!dt->text.isEmpty()) {
            out += dt->text;
            return;
        }
        out += QLatin1String("<!DOCTYPE ") + dt->name->qname;
        externalId(dt->publicId, dt->systemId);
        out += QLatin1Char('>');
    }

    void entity(const EntityImpl* e)
    {
        out += QLatin1String("<!ENTITY ") + e->name->qname;
        if (e->publicId.isEmpty() && e->systemId.isEmpty()) {
            Writer<Output> inner;
            for (const NodeImpl* c = e->first; c; c = c->next)
                inner.node(c);
            out += QLatin1String(" \"") + inner.out.take().replace(QLatin1Char('"'), QLatin1String("&quot;"))
                   + QLatin1Char('"');
        } else {
            externalId(e->publicId, e->systemId);
            if (!e->notationName.isEmpty())
                out += QLatin1String(" NDATA ") + e->notationName;
        }
        out += QLatin1Char('>');
    }
};

QString declaredEncodingOf(const NodeImpl* doc)
{
    const NodeImpl* first = doc->first;
    if (!first || first->type != DomNodeType::ProcessingInstruction || first->name->qname != QLatin1String("xml"))
        return QString();
    const QString& d = first->value;
    const qsizetype at = d.indexOf(QLatin1String("encoding"));
    if (at < 0)
        return QString();
    qsizetype i = at + 8;
    while (i < d.size() && (names::isWhitespace(d.at(i)) || d.at(i) == QLatin1Char('=')))
        ++i;
    if (i >= d.size() || (d.at(i) != QLatin1Char('"') && d.at(i) != QLatin1Char('\'')))
        return QString();
    const qsizetype close = d.indexOf(d.at(i), i + 1);
    if (close < 0)
        return QString();
    return d.mid(i + 1, close - i - 1);
}

HResult fileErrorCode(QFileDevice::FileError err, int errnum)
{
    switch (errnum) {
    case ENOENT:
        return hr::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return hr::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return hr::DiskFull;
    case EBUSY:
    case ETXTBSY:
        return hr::SharingViolation;
    default:
        break;
    }
    switch (err) {
    case QFileDevice::PermissionsError:
        return hr::AccessDenied;
    case QFileDevice::ResourceError:
        return hr::DiskFull;
    case QFileDevice::OpenError:
        return hr::PathNotFound;
    default:
        return hr::E_FAIL;
    }
}

[[noreturn]] void throwWriteError(QSaveFile& file, const QString& path, int errnum)
{
    const auto err = file.error();
    const QString msg = file.errorString();
    file.cancelWriting();
    throw DomError(fileErrorCode(err, errnum), QStringLiteral("Cannot write '%1': %2").arg(path, msg));
}

// Writes the bytes of a save to the file as they come, and turns a failure into the error.
class FileSink
{
public:
    FileSink(QSaveFile& file, const QString& path)
        : m_file(file)
        , m_path(path)
    { }

    void put(const char* data, qsizetype size)
    {
        if (size > 0 && m_file.write(data, size) != size)
            throwWriteError(m_file, m_path, errno);
    }

private:
    QSaveFile& m_file;
    const QString& m_path;
};

// The UTF-8 bytes of a save, encoded as the writer appends and handed to the file a block at a
// time: no UTF-16 text of the document is made. The bytes are those QString::toUtf8 gives for the
// whole text: a surrogate pair split between two appends is joined, and a lone surrogate is "?".
class Utf8Output
{
public:
    explicit Utf8Output(FileSink* sink)
        : m_sink(sink)
        , m_buffer(new char[kBlock])
        , m_at(m_buffer.get())
        , m_end(m_buffer.get() + kBlock)
    { }

    Utf8Output& operator+=(QStringView s)
    {
        append(s.data(), s.size());
        return *this;
    }
    Utf8Output& operator+=(QLatin1StringView s)
    {
        // Markup and line ends: short, and ASCII but for what a caller might pass.
        if (m_high || 2 * s.size() > m_end - m_at) {
            for (char c : s) {
                const QChar q = QLatin1Char(c);
                append(&q, 1);
            }
            return *this;
        }
        for (char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                *m_at++ = char(u);
            } else {
                *m_at++ = char(0xC0 | (u >> 6));
                *m_at++ = char(0x80 | (u & 0x3F));
            }
        }
        return *this;
    }
    Utf8Output& operator+=(QChar c)
    {
        if (c.unicode() < 0x80 && !m_high && m_at < m_end)
            *m_at++ = char(c.unicode());
        else
            append(&c, 1);
        return *this;
    }
    void append(const QChar* text, qsizetype n)
    {
        encode(reinterpret_cast<const char16_t*>(text), n, [](char16_t) -> const char* { return nullptr; });
    }
    // The same, with each character entityFor names (all of them ASCII) written as that reference:
    // escaping and encoding in one pass over the text.
    template <class F>
    void appendEscaped(QStringView s, F entityFor)
    {
        encode(reinterpret_cast<const char16_t*>(s.data()), s.size(), entityFor);
    }
    // Bytes written so far; only a limited writer asks, and saves set no limit.
    qsizetype size() const { return m_flushed + (m_at - m_buffer.get()); }
    // Hands what is left to the file.
    void finish()
    {
        if (m_high) {
            room(1);
            *m_at++ = '?';
            m_high = 0;
        }
        flush();
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    // The most bytes one unit can take: a reference ("&quot;"); a pair of units takes four.
    static constexpr qsizetype kUnitBytes = 6;

    template <class F>
    void encode(const char16_t* p, qsizetype n, F entityFor)
    {
        const char16_t* const end = p + n;
        if (m_high && p < end) {
            room(4);
            if (QChar::isLowSurrogate(p[0]))
                pair(m_high, *p++);
            else
                *m_at++ = '?';
            m_high = 0;
        }
        while (p < end) {
            // As many units as surely fit, with a byte to spare for a pair that ends past the stop.
            const qsizetype fits = (m_end - m_at - 1) / kUnitBytes;
            if (fits <= 0) {
                flush();
                continue;
            }
            const char16_t* const stop = end - p > fits ? p + fits : end;
            char* at = m_at;
            while (p < stop) {
                const char16_t c = *p++;
                if (c < 0x80) {
                    if (c <= u'>') { // every character an escape replaces comes before '>'
                        if (const char* rep = entityFor(c)) {
                            while (*rep)
                                *at++ = *rep++;
                            continue;
                        }
                    }
                    *at++ = char(c);
                } else if (c < 0x800) {
                    *at++ = char(0xC0 | (c >> 6));
                    *at++ = char(0x80 | (c & 0x3F));
                } else if (!QChar::isSurrogate(c)) {
                    *at++ = char(0xE0 | (c >> 12));
                    *at++ = char(0x80 | ((c >> 6) & 0x3F));
                    *at++ = char(0x80 | (c & 0x3F));
                } else if (QChar::isHighSurrogate(c) && p == end) {
                    m_high = c; // its other half may open the next append
                } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(*p)) {
                    m_at = at;
                    pair(c, *p++);
                    at = m_at;
                } else {
                    *at++ = '?';
                }
            }
            m_at = at;
        }
    }
    void room(qsizetype n)
    {
        if (m_end - m_at < n)
            flush();
    }
    void pair(char16_t high, char16_t low)
    {
        const char32_t u = QChar::surrogateToUcs4(high, low);
        *m_at++ = char(0xF0 | (u >> 18));
        *m_at++ = char(0x80 | ((u >> 12) & 0x3F));
        *m_at++ = char(0x80 | ((u >> 6) & 0x3F));
        *m_at++ = char(0x80 | (u & 0x3F));
    }
    void flush()
    {
        const qsizetype n = m_at - m_buffer.get();
        m_sink->put(m_buffer.get(), n);
        m_flushed += n;
        m_at = m_buffer.get();
    }

    FileSink* m_sink;
    std::unique_ptr<char[]> m_buffer;
    char* m_at;
    char* m_end;
    qsizetype m_flushed = 0;
    char16_t m_high = 0; // a high surrogate that ended the last append
};

// Little-endian, after a byte order mark.
class Utf16Sink : public Sink, public FileSink
{
public:
    Utf16Sink(QSaveFile& file, const QString& path)
        : FileSink(file, path)
    {
        put("\xFF\xFE", 2);
    }
    void write(QStringView piece) override
    {
        m_bytes.resize(piece.size() * 2);
        char* out = m_bytes.data();
        for (QChar c : piece) {
            const char16_t u = c.unicode();
            *out++ = char(u & 0xFF);
            *out++ = char(u >> 8);
        }
        put(m_bytes.constData(), m_bytes.size());
    }

private:
    QByteArray m_bytes;
};

// Any other encoding, through libxml2's converters; characters the encoding lacks become
// character references. The converter keeps its state from one piece to the next.
class LibxmlSink : public Sink, public FileSink
{
public:
    LibxmlSink(QSaveFile& file, const QString& path, xmlCharEncodingHandlerPtr handler, const QString& encoding)
        : FileSink(file, path)
        , m_handler(handler)
        , m_encoding(encoding)
        , m_in(xmlBufferCreate())
        , m_out(xmlBufferCreate())
    {
        if (!m_in || !m_out)
            throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    }
    ~LibxmlSink() override
    {
        if (m_out)
            xmlBufferFree(m_out);
        if (m_in)
            xmlBufferFree(m_in);
    }
    void write(QStringView piece) override
    {
        const QByteArray utf8 = piece.toUtf8();
        xmlBufferEmpty(m_in);
        xmlBufferEmpty(m_out);
        if (xmlBufferAdd(m_in, reinterpret_cast<const xmlChar*>(utf8.constData()), int(utf8.size())) != 0)
            throw DomError(hr::E_OUTOFMEMORY, QStringLiteral("Out of memory."));
        xmlCharEncOutFunc(m_handler, m_out, m_in);
        // What the converter left unread would be lost from the file.
        if (xmlBufferLength(m_in) > 0)
            throw DomError(hr::E_FAIL, QStringLiteral("The document could not be encoded as '%1'.").arg(m_encoding));
        put(reinterpret_cast<const char*>(xmlBufferContent(m_out)), xmlBufferLength(m_out));
    }

private:
    xmlCharEncodingHandlerPtr m_handler;
    QString m_encoding;
    xmlBufferPtr m_in;
    xmlBufferPtr m_out;
};

struct HandlerClose
{
    void operator()(xmlCharEncodingHandler* h) const { xmlCharEncCloseFunc(h); }
};

} // namespace

QString serializeNode(const NodeImpl* node)
{
    Writer<Output> w;
    w.node(node);
    return w.out.take();
}

QString serializeNodePrefix(const NodeImpl* node, qsizetype length)
{
    Writer<Output> w;
    w.limit = qMax<qsizetype>(0, length);
    w.node(node);
    QString text = w.out.take();
    if (text.size() > w.limit)
        text.truncate(w.limit);
    return text;
}

QString serializeNodePrefix(const DomNode& node, qsizetype length)
{
    return node.isNull() ? QString() : serializeNodePrefix(node.impl(), length);
}

void saveDocument(const DomDocument& document, const QString& path)
{
    const NodeImpl* doc = document.impl();
    const QString encoding = declaredEncodingOf(doc);
    const QString upper = encoding.toUpper();
    const bool utf8 = encoding.isEmpty() || upper == QLatin1String("UTF-8") || upper == QLatin1String("UTF8");
    const bool utf16 = upper == QLatin1String("UTF-16");
    // An encoding that cannot be written is refused before the file is touched.
    std::unique_ptr<xmlCharEncodingHandler, HandlerClose> handler;
    if (!utf8 && !utf16) {
        global::ensureInitialized();
        handler.reset(xmlFindCharEncodingHandler(encoding.toLatin1().constData()));
        if (!handler)
            throw DomError(hr::E_FAIL, QStringLiteral("The encoding '%1' is not supported.").arg(encoding));
    }
    // The text goes to a temporary file beside the target as it is written, and replaces the
    // target only once all of it is there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DomError(fileErrorCode(file.error(), errno),
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    // A file keeps the line ends it was read with, inside its content too; the `xml` text keeps
    // CR LF between top-level nodes and LF inside.
    const auto* impl = static_cast<const DocImpl*>(doc);
    const QLatin1StringView lineEnd = impl->crLfLineEnds ? QLatin1StringView("\r\n") : QLatin1StringView("\n");
    if (utf8) {
        FileSink bytes(file, path);
        Writer<Utf8Output> w(&bytes);
        w.lineEnd = lineEnd;
        w.finalLineEnd = impl->finalLineEnd;
        w.crLf = impl->crLfLineEnds;
        w.node(doc);
        w.out.finish();
    } else {
        std::unique_ptr<Sink> sink;
        if (utf16)
            sink = std::make_unique<Utf16Sink>(file, path);
        else
            sink = std::make_unique<LibxmlSink>(file, path, handler.get(), encoding);
        Writer<Output> w(sink.get());
        w.lineEnd = lineEnd;
        w.finalLineEnd = impl->finalLineEnd;
        w.crLf = impl->crLfLineEnds;
        w.node(doc);
        w.out.finish();
    }
    if (!file.commit())
        throw DomError(fileErrorCode(file.error(), errno),
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

} // namespace qrx::xml
