#include "browser/xhtml/XmlSerializerCompact.h"

#include <QFileInfo>

#include "browser/xhtml/XhtmlTools.h"
#include "document/XmlTools.h"
#include "platform/fs/Fso.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/SystemCodePage.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

using qrx::xml::DomElement;
using qrx::xml::DomNodeType;

namespace {

// File output goes out in chunks of about this many UTF-16 units.
constexpr qsizetype kChunk = 32 * 1024;

// The failure numbers callers see: system errors in the form the document
// layer reports them, and a general failure for characters an encoding lacks.
qint32 SystemErrorNumber(int error)
{
    return qint32(0x80070000u | (quint32(error) & 0xFFFFu));
}
constexpr qint32 kErrorFail = qint32(0x80004005u);

bool IsSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const QSet<QString>& BlockElements()
{
    static const QSet<QString> names = {
        "div",  "p",        "h1",      "h2",     "h3",     "h4",       "h5",       "h6",         "td",
        "tr",   "th",       "table",   "tbody",  "li",     "ul",       "ol",       "dl",         "dt",
        "dd",   "hr",       "html",    "head",   "body",   "title",    "form",     "script",     "center",
        "meta", "link",     "caption", "thead",  "tfoot",  "colgroup", "col",      "blockquote", "q",
        "code", "samp",     "pre",     "object", "applet", "noframes", "noscript", "map",        "area",
        "base", "fieldset", "label",   "legend", "menu",   "dir",
    };
    return names;
}

// Text and attribute values as the DOM writes them: "&", "<" and ">" (in a
// value the quote instead of ">") as references, and a carriage return too,
// so that it survives a parser's line-end handling; in a value also tabs and
// line feeds, which a parser would otherwise turn into blanks.
void AppendEscaped(QString& out, QStringView s, bool value)
{
    const QChar* p = s.data();
    const qsizetype n = s.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char* rep = nullptr;
        switch (p[i].unicode()) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = value ? nullptr : "&gt;";
            break;
        case '"':
            rep = value ? "&quot;" : nullptr;
            break;
        case '\t':
            rep = value ? "&#9;" : nullptr;
            break;
        case '\n':
            rep = value ? "&#10;" : nullptr;
            break;
        case '\r':
            rep = "&#13;";
            break;
        default:
            break;
        }
        if (!rep)
            continue;
        out.append(p + run, i - run);
        out.append(QLatin1String(rep));
        run = i + 1;
    }
    out.append(p + run, n - run);
}

QString CharacterName(char32_t code)
{
    return QStringLiteral("U+%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

XmlSerializerCompact::XmlSerializerCompact() = default;

XmlSerializerCompact::~XmlSerializerCompact()
{
    CloseFile();
}

void XmlSerializerCompact::SetFileKind(qint32 v)
{
    m_fileKind = v;
    // A kind set without an encoding name writes the system code page.
    m_codeLimit = CodeLimit::SystemCodePage;
    m_encodingName.clear();
}

qint32 XmlSerializerCompact::SetFileKindByEncoding(const QString& encoding)
{
    auto is = [&](const char* name) { return encoding.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    qint32 kind = 0;
    CodeLimit limit = CodeLimit::SystemCodePage;
    if (is("UTF-8")) {
        kind = 1;
    } else if (is("UTF-16")) {
        kind = 2;
    } else if (is("iso-8859-1")) {
        kind = 3;
        limit = CodeLimit::Latin1;
    } else if (is("US-ASCII")) {
        kind = 3;
        limit = CodeLimit::Ascii;
    }
    SetFileKind(kind);
    if (kind == 3) {
        // The file is written in the encoding its declaration names, not in
        // whatever the system's code page is.
        m_codeLimit = limit;
        m_encodingName = encoding;
    }
    return kind;
}

void XmlSerializerCompact::Release()
{
    m_node = DomNode();
    CloseFile();
    m_text = QString();
    m_result = QString();
    m_stack.clear();
    m_stack.shrink_to_fit();
    m_lineBuffer = QString();
}

// ---- entry points -------------------------------------------------------------------

bool XmlSerializerCompact::SerializeToString()
{
    m_toFile = false;
    if (m_node.isNull())
        return false;
    m_failed = false;
    m_text = QString();
    Serialize();
    m_result = m_text;
    m_text = QString();
    return true;
}

bool XmlSerializerCompact::SerializeToFile()
{
    m_toFile = true;
    if (m_node.isNull() || m_fileKind <= 0 || m_fileKind > 3)
        return false;
    m_filePath = Fso::GetAbsolutePathName(m_filePath);
    if (m_fileKind == 3)
        m_characterRef = true; // text and attribute values reach the file as ASCII
    if (!OpenFile())
        return false;
    m_failed = false;
    m_text = QString();
    m_text.reserve(kChunk + 1024);
    Serialize();
    if (!m_failed)
        FlushToFile();
    CloseFile();
    m_text = QString();
    return !m_failed;
}

bool XmlSerializerCompact::Serialize()
{
    if (m_wordWrap)
        ResetWrapState();
    WriteTree(m_node, m_includeNode);
    if (m_wordWrap)
        FlushWrap();
    return !m_failed;
}

// ---- the walk -----------------------------------------------------------------------

// Writes the top node (or its children) with a work list of open elements, so
// that the depth of the tree never reaches the stack. A failed write stops the
// walk; what was written stays.
void XmlSerializerCompact::WriteTree(const DomNode& top, bool includeTop)
{
    m_stack.clear();
    if (includeTop) {
        OpenNode(top, false);
    } else if (top.hasChildNodes()) {
        Frame frame;
        frame.node = top;
        frame.next = top.firstChild();
        m_stack.push_back(std::move(frame));
    }
    while (!m_stack.empty() && !m_failed) {
        Frame& frame = m_stack.back();
        if (frame.next.isNull()) {
            Frame done = std::move(frame);
            m_stack.pop_back();
            CloseFrame(done);
            continue;
        }
        DomNode child = frame.next;
        frame.next = child.nextSibling();
        if (frame.skipBlankText && child.nodeType() == DomNodeType::Text) {
            const QString value = child.nodeValue();
            if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return IsSpace(c.unicode()); }))
                continue;
        }
        if (frame.wrap == WrapKind::Ol || frame.wrap == WrapKind::Ul) {
            // frame may move once the item's own frame is pushed
            if (!TakeListItem(frame, child))
                continue;
            OpenNode(child, true);
            continue;
        }
        OpenNode(child, false);
    }
    m_stack.clear();
}

void XmlSerializerCompact::OpenNode(const DomNode& node, bool indentOutAfter)
{
    const DomNodeType type = node.nodeType();
    if (type == DomNodeType::Element) {
        if (m_plainText)
            OpenPlainElement(node, indentOutAfter);
        else
            OpenMarkupElement(node);
        return;
    }
    if (!m_plainText) {
        switch (type) {
        case DomNodeType::Text:
            WriteMarkupText(node.nodeValue());
            return;
        case DomNodeType::CDataSection:
            WriteCData(node.nodeValue());
            return;
        case DomNodeType::EntityReference:
            WriteEntityReference(node);
            return;
        case DomNodeType::ProcessingInstruction:
            Emit(QStringLiteral("<?") + node.nodeName() + QLatin1Char(' ') + node.nodeValue() + QStringLiteral("?>"),
                 true);
            return;
        case DomNodeType::Comment:
            Emit(node.xml(), m_addLineEnd);
            return;
        default:
            WriteOwnMarkup(node);
            return;
        }
    }
    switch (type) {
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
        WriteText(node.nodeValue(), false);
        return;
    case DomNodeType::EntityReference:
        WriteText(node.text(), false);
        return;
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Comment:
    case DomNodeType::DocumentType:
        return;
    default:
        WriteOwnMarkup(node);
        return;
    }
}

void XmlSerializerCompact::CloseFrame(Frame& frame)
{
    switch (frame.kind) {
    case FrameKind::Children:
        return;
    case FrameKind::Markup:
        CloseMarkupElement(frame);
        return;
    case FrameKind::Plain:
    case FrameKind::Wrap:
        ClosePlainElement(frame);
        return;
    }
}

// Attributes, documents, fragments, entities, notations and document types
// are written as the DOM writes them, always followed by a line end.
void XmlSerializerCompact::WriteOwnMarkup(const DomNode& node)
{
    Emit(node.xml(), true);
}

// ---- markup -------------------------------------------------------------------------

bool XmlSerializerCompact::IsBbElement(const DomNode& element) const
{
    return m_bbCode && element.namespaceURI() == m_bbCodeNamespace;
}

// A block element ends its line unless the text that follows it begins
// with a line break of its own.
bool XmlSerializerCompact::IsBlockElement(const DomNode& element, const QString& name) const
{
    if (!BlockElements().contains(name))
        return false;
    const DomNode next = element.nextSibling();
    if (next.isNull() || next.nodeType() != DomNodeType::Text)
        return true;
    const QString value = next.nodeValue();
    if (value.isEmpty())
        return true;
    const char16_t first = value.at(0).unicode();
    return first != '\n' && first != '\r' && first != 0;
}

void XmlSerializerCompact::OpenMarkupElement(const DomNode& element)
{
    const bool bb = IsBbElement(element);
    QString name = element.nodeName();
    if (!element.hasChildNodes()) {
        const bool lineEnd = m_addLineEnd && IsBlockElement(element, name);
        if (XhtmlTools::NeedsEndTag(name)) {
            WriteStartTag(element, name, false, bb, false);
            WriteEndTag(element, name, bb, lineEnd);
        } else {
            WriteStartTag(element, name, true, bb, lineEnd);
        }
        return;
    }
    WriteStartTag(element, name, false, bb, false);
    Frame frame;
    frame.node = element;
    frame.next = element.firstChild();
    frame.kind = FrameKind::Markup;
    frame.name = std::move(name);
    m_stack.push_back(std::move(frame));
}

void XmlSerializerCompact::CloseMarkupElement(const Frame& frame)
{
    const bool lineEnd = m_addLineEnd && IsBlockElement(frame.node, frame.name);
    WriteEndTag(frame.node, frame.name, IsBbElement(frame.node), lineEnd);
}

namespace {

// A BBCode tag name or value: written as it stands, but for its brackets,
// which become references so that a value cannot end the tag or start one.
QString EscapeBbText(const QString& text, bool, bool)
{
    QString out = text;
    out.replace(QLatin1Char('['), QLatin1String("&#x5B;"));
    out.replace(QLatin1Char(']'), QLatin1String("&#x5D;"));
    return out;
}

} // namespace

void XmlSerializerCompact::WriteStartTag(const DomNode& node, const QString& name, bool selfClosed, bool bb,
                                         bool lineEnd)
{
    const DomElement element = node.toElement();
    if (!bb && (m_characterRef || m_xhtmlEntityRef)) {
        Emit(XmlTools::GetStartTag(element, selfClosed, m_characterRef, m_xhtmlEntityRef, 0), lineEnd);
        return;
    }
    if (!bb) {
        // Without references each attribute is written as the DOM writes it,
        // straight into the output.
        if (m_failed)
            return;
        m_text.append(QLatin1Char('<'));
        m_text.append(name);
        const qrx::xml::DomNamedNodeMap attributes = element.attributes();
        const int count = attributes.length();
        for (int i = 0; i < count; ++i) {
            const DomNode attribute = attributes.item(i);
            if (!attribute.specified())
                continue;
            m_text.append(QLatin1Char(' '));
            m_text.append(attribute.nodeName());
            m_text.append(QLatin1String("=\""));
            AppendEscaped(m_text, attribute.nodeValue(), true);
            m_text.append(QLatin1Char('"'));
        }
        m_text.append(selfClosed ? QLatin1String(" />") : QLatin1String(">"));
        Emit(QStringView(), lineEnd);
        return;
    }
    QString tag = element.getAttribute(QStringLiteral("name"));
    if (tag.isEmpty())
        tag = element.baseName();
    tag = EscapeBbText(tag, m_characterRef, m_xhtmlEntityRef);
    const QString value = element.getAttribute(QStringLiteral("value"));
    if (!value.isEmpty())
        tag += QLatin1Char('=') + EscapeBbText(value, m_characterRef, m_xhtmlEntityRef);
    Emit(QLatin1Char('[') + tag + (selfClosed ? QStringLiteral(" /]") : QStringLiteral("]")), lineEnd);
}

void XmlSerializerCompact::WriteEndTag(const DomNode& node, const QString& name, bool bb, bool lineEnd)
{
    if (!bb) {
        if (m_failed)
            return;
        m_text.append(QLatin1String("</"));
        m_text.append(name);
        m_text.append(QLatin1Char('>'));
        Emit(QStringView(), lineEnd);
        return;
    }
    const DomElement element = node.toElement();
    QString tag = element.getAttribute(QStringLiteral("name"));
    if (tag == QLatin1String("*")) {
        // A list item has no end tag; a line end asked for still comes.
        if (lineEnd)
            Emit(QStringView(), true);
        return;
    }
    if (tag.isEmpty())
        tag = element.baseName();
    Emit(QStringLiteral("[/") + EscapeBbText(tag, m_characterRef, m_xhtmlEntityRef) + QLatin1Char(']'), lineEnd);
}

void XmlSerializerCompact::WriteMarkupText(const QString& value)
{
    const bool fast = m_preserveSpace && !m_xhtmlEntityRef && !m_characterRef;
    if (fast) {
        if (m_failed)
            return;
        AppendEscaped(m_text, value, false);
        MaybeFlush();
        return;
    }
    QString text;
    text.reserve(value.size() + 16);
    if (m_preserveSpace) {
        AppendEscaped(text, value, false);
    } else {
        // Each of the outer white-space runs becomes one space; inner runs
        // stay. Trimmed before escaping, so that a CR (written as a
        // reference) goes with the run it belongs to.
        qsizetype begin = 0;
        while (begin < value.size() && IsSpace(value.at(begin).unicode()))
            ++begin;
        if (begin == value.size()) {
            if (!value.isEmpty())
                text = QStringLiteral(" ");
        } else {
            qsizetype end = value.size();
            while (end > begin && IsSpace(value.at(end - 1).unicode()))
                --end;
            if (begin > 0)
                text.append(QLatin1Char(' '));
            AppendEscaped(text, QStringView(value).mid(begin, end - begin), false);
            if (end < value.size())
                text.append(QLatin1Char(' '));
        }
    }
    if (m_xhtmlEntityRef || m_characterRef)
        text = XmlTools::EscapeText(text, false, m_characterRef, false, m_xhtmlEntityRef, 0);
    Emit(text, false);
}

namespace {

bool CanHold(char16_t unit, int limit)
{
    return unit <= limit;
}

} // namespace

// A CDATA section is written as it stands. In an 8-bit file a character the
// encoding lacks cannot stand inside it: the section is closed around it and
// the character written as a reference.
void XmlSerializerCompact::WriteCData(const QString& value)
{
    const int limit = !m_toFile || m_fileKind != 3       ? 0
                      : m_codeLimit == CodeLimit::Ascii  ? 0x7F
                      : m_codeLimit == CodeLimit::Latin1 ? 0xFF
                                                         : 0;
    if (limit == 0) {
        Emit(QStringLiteral("<![CDATA[") + value + QStringLiteral("]]>"), false);
        return;
    }
    QString out = QStringLiteral("<![CDATA[");
    bool open = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (CanHold(c.unicode(), limit)) {
            if (!open) {
                out += QStringLiteral("<![CDATA[");
                open = true;
            }
            out += c;
            continue;
        }
        if (open) {
            out += QStringLiteral("]]>");
            open = false;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, value.at(++i));
        out += QStringLiteral("&#x") + QString::number(code, 16).toUpper() + QLatin1Char(';');
    }
    out += open ? QStringLiteral("]]>") : QStringLiteral("<![CDATA[]]>");
    Emit(out, false);
}

void XmlSerializerCompact::WriteEntityReference(const DomNode& node)
{
    const QString reference = QLatin1Char('&') + node.nodeName() + QLatin1Char(';');
    if (m_xhtmlEntityRef || node.definition().isNull()) {
        Emit(reference, false);
        return;
    }
    Emit(XmlTools::EscapeText(node.text(), false, m_characterRef, true, false, 0), false);
}

// ---- output -------------------------------------------------------------------------

void XmlSerializerCompact::Emit(QStringView piece, bool lineEnd)
{
    if (m_failed)
        return;
    m_text.append(piece);
    if (lineEnd)
        m_text.append(QLatin1String("\r\n"));
    MaybeFlush();
}

void XmlSerializerCompact::MaybeFlush()
{
    if (m_toFile && m_text.size() >= kChunk)
        FlushToFile();
}

bool XmlSerializerCompact::OpenFile()
{
    CloseFile();
    // A temporary file renamed over the old one at the end: a failed write
    // leaves the old file whole. The rename keeps the old file's permissions
    // and writes through a symbolic link to its target. What exists and is
    // no regular file is written in place when it is a device; a pipe (whose
    // open or write would wait on its reader for ever) or a folder is refused.
    const QFileInfo info(m_filePath);
    if (info.exists() && !info.isFile()) {
        const RegularFile::Opened opened = RegularFile::openForWriting(m_filePath, RegularFile::Write::Truncate, false,
                                                                       false, RegularFile::Accept::RegularOrDevice);
        if (opened.fd < 0) {
            m_isOk = false;
            m_errNumber = SystemErrorNumber(opened.error != 0 ? opened.error : EIO);
            m_errDescription = opened.reason;
            return false;
        }
        m_out = &m_directFile;
        if (!RegularFile::adopt(m_directFile, opened.fd, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_isOk = false;
            m_errNumber = SystemErrorNumber(EIO);
            m_errDescription =
                QStringLiteral("Cannot create ") + m_filePath + QStringLiteral(": ") + m_directFile.errorString();
            m_out = nullptr;
            return false;
        }
    } else {
        m_file.setFileName(m_filePath);
        m_out = &m_file;
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly)) {
            const int error = errno;
            m_isOk = false;
            m_errNumber = SystemErrorNumber(error != 0 ? error : EIO);
            m_errDescription = QStringLiteral("Cannot create ") + m_filePath + QStringLiteral(": ")
                               + (error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : m_file.errorString());
            m_out = nullptr;
            return false;
        }
    }
    m_encoder = QStringEncoder(m_fileKind == 2 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    if (m_fileKind == 2) {
        static const char bom[] = {char(0xFF), char(0xFE)};
        errno = 0;
        if (m_out->write(bom, 2) != 2) {
            FailWrite(errno);
            return false;
        }
    }
    return true;
}

void XmlSerializerCompact::CloseFile()
{
    if (!m_out || !m_out->isOpen())
        return;
    errno = 0;
    const bool flushed = m_out->flush();
    int error = errno;
    if (m_out == &m_directFile) {
        m_directFile.close();
        m_out = nullptr;
        if ((!flushed || m_directFile.error() != QFileDevice::NoError) && !m_failed && m_toFile)
            FailWrite(error);
        return;
    }
    m_out = nullptr;
    if (m_failed || !m_toFile || !flushed) {
        m_file.cancelWriting();
        m_file.commit(); // discards the temporary file
    } else if (!m_file.commit()) {
        error = errno;
        if (!m_failed)
            FailWrite(error);
        return;
    }
    if (!flushed && !m_failed && m_toFile)
        FailWrite(error);
}

void XmlSerializerCompact::FailWrite(int error)
{
    m_failed = true;
    m_isOk = false;
    if (error == 0)
        error = EIO;
    m_errNumber = SystemErrorNumber(error);
    m_errDescription = QStringLiteral("Cannot write ") + m_filePath + QStringLiteral(": ")
                       + QString::fromLocal8Bit(std::strerror(error));
}

bool XmlSerializerCompact::FlushToFile()
{
    if (m_failed || !m_out || !m_out->isOpen())
        return false;
    QByteArray bytes;
    if (m_fileKind == 3) {
        bytes.reserve(m_text.size());
        const int limit = m_codeLimit == CodeLimit::Ascii ? 0x7F : m_codeLimit == CodeLimit::Latin1 ? 0xFF : -1;
        const bool utf8 = limit < 0 && SystemCodePage::IsUtf8();
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        for (; i < n; ++i) {
            const char16_t u = m_text.at(i).unicode();
            if (u < 0x80 || (limit > 0 && u <= limit)) {
                bytes.append(char(u));
                continue;
            }
            if (limit < 0)
                break;
            // Only markup that cannot carry a reference (a name, a comment, a
            // processing instruction, a document type) gets here.
            char32_t code = u;
            if (QChar::isHighSurrogate(u) && i + 1 < n && m_text.at(i + 1).isLowSurrogate())
                code = QChar::surrogateToUcs4(u, m_text.at(i + 1).unicode());
            m_failed = true;
            m_isOk = false;
            m_errNumber = kErrorFail;
            m_errDescription = QStringLiteral("The character %1 cannot be written in %2: it stands where "
                                              "no character reference is allowed (a name, a comment, a "
                                              "processing instruction or the document type).")
                                   .arg(CharacterName(code), m_encodingName);
            break;
        }
        if (m_failed) {
            // What fits is written, so the file shows where it stopped.
            m_out->write(bytes);
            return false;
        }
        if (i < n) {
            // The system code page: the locale's own encoder does the rest.
            const QString rest = m_text.mid(i);
            bytes += utf8 ? m_encoder.encode(rest) : SystemCodePage::Encode(rest);
        }
    } else {
        bytes = m_encoder.encode(m_text);
    }
    m_text.clear();
    errno = 0;
    if (m_out->write(bytes) != bytes.size()) {
        FailWrite(errno);
        return false;
    }
    return true;
}
