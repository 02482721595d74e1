// Plain text and word wrap of XmlSerializerCompact.

#include "browser/xhtml/XmlSerializerCompact.h"

#include "core/ManagerUtil.h"
#include "platform/xml/DomElement.h"

#include <QSet>

#include <array>

using qrx::xml::DomElement;
using qrx::xml::DomNodeType;

namespace {

// Characters that may not begin a line (closing punctuation, small kana
// marks...) and that may not end one (opening brackets, currency signs).
constexpr char16_t kNoLineStart[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2, 0x00B0, 0x2019,
    0x201D, 0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0,
};
constexpr char16_t kNoLineEnd[] = {
    0x0028, 0x005B, 0x005C, 0x007B, 0x0024, 0x00A3, 0x00A5, 0x2018, 0x201C, 0x3008, 0x300A,
    0x3010, 0x3014, 0xFF08, 0xFF3B, 0xFF5B, 0x300C, 0x300E, 0xFF62, 0xFF04, 0xFFE1, 0xFFE5,
};
// Units that take two display columns (full-width forms, kana, ideographs,
// and the symbols East Asian fonts draw wide).
constexpr char16_t kWide[][2] = {
    {0x3041, 0xFE6B}, {0x00B0, 0x00B0}, {0x01CD, 0x01F5}, {0x0391, 0x03C9}, {0x0410, 0x0451}, {0x1100, 0x11F9},
    {0x2010, 0x201D}, {0x2020, 0x2021}, {0x2025, 0x2026}, {0x2030, 0x2030}, {0x2032, 0x2033}, {0x203B, 0x203B},
    {0x2103, 0x2103}, {0x2121, 0x2121}, {0x212B, 0x212B}, {0x2160, 0x2193}, {0x21D2, 0x21D2}, {0x2200, 0x2200},
    {0x2202, 0x2203}, {0x2207, 0x2208}, {0x2212, 0x2212}, {0x221A, 0x221A}, {0x221D, 0x2220}, {0x2225, 0x2225},
    {0x2227, 0x222C}, {0x222E, 0x222E}, {0x2234, 0x2235}, {0x223D, 0x223D}, {0x2252, 0x2252}, {0x2260, 0x2261},
    {0x2266, 0x2267}, {0x226A, 0x226B}, {0x2282, 0x2283}, {0x2286, 0x2287}, {0x22A5, 0x22A5}, {0x22BF, 0x22BF},
    {0x2312, 0x2312}, {0x2460, 0x303E}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
};

constexpr quint8 kWideBit = 0x80;

// One byte per UTF-16 unit: its wrap class, and whether it is wide.
struct CharTable
{
    std::array<quint8, 0x10000> bits{};

    template <class Class>
    CharTable(Class white, Class lineFeed, Class word, Class opening, Class closing, Class other)
    {
        for (quint32 u = 0; u < 0x10000; ++u) {
            Class c = other;
            if (u == 0x09 || u == 0x0D || u == 0x20)
                c = white;
            else if (u == 0x0A)
                c = lineFeed;
            else if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
                     || (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2C1))
                c = word;
            bits[u] = quint8(c);
        }
        for (char16_t u : kNoLineEnd) {
            if (bits[u] == quint8(other))
                bits[u] = quint8(opening);
        }
        for (char16_t u : kNoLineStart) {
            if (bits[u] == quint8(other))
                bits[u] = quint8(closing);
        }
        for (const auto& range : kWide) {
            for (quint32 u = range[0]; u <= range[1]; ++u)
                bits[u] |= kWideBit;
        }
    }
};

// The elements that end a line of plain text.
const QSet<QString>& PlainBreakElements()
{
    static const QSet<QString> names = {"p",       "br", "h1",   "h2",   "h3",         "h4",  "h5",
                                        "h6",      "tr", "li",   "dt",   "dd",         "hr",  "title",
                                        "caption", "q",  "code", "samp", "blockquote", "pre", "label"};
    return names;
}

bool IsTableCell(const QString& name)
{
    return name == QLatin1String("td") || name == QLatin1String("th");
}

// The colspan attribute: 1 when absent or not a number, at most the 1000
// columns HTML lays out (a hostile value would otherwise turn into gigabytes
// of tabs).
int ColSpan(const DomElement& cell)
{
    bool found = false;
    const QString text = cell.getAttribute(QStringLiteral("colspan"), &found);
    return found ? qMin(ManagerUtil::ParseLong(text, 1), XmlSerializerCompact::kMaxColSpan) : 1;
}

// The next sibling that is an element, skipping anything else.
qrx::xml::DomNode NextElement(const qrx::xml::DomNode& node)
{
    qrx::xml::DomNode n = node.nextSibling();
    while (!n.isNull() && n.nodeType() != DomNodeType::Element)
        n = n.nextSibling();
    return n;
}

} // namespace

namespace {

const CharTable& Table()
{
    using C = int;
    // White 1, line feed 2, word 3, opening 4, closing 5, other 6 (the order
    // of XmlSerializerCompact::CharClass after LineStart).
    static const CharTable table(C(1), C(2), C(3), C(4), C(5), C(6));
    return table;
}

int Width(char16_t u)
{
    return (Table().bits[u] & kWideBit) ? 2 : 1;
}

int WidthOf(QStringView text)
{
    int width = 0;
    for (const QChar c : text)
        width += Width(c.unicode());
    return width;
}

} // namespace

// ---- elements -------------------------------------------------------------------------

void XmlSerializerCompact::OpenPlainElement(const DomNode& element, bool indentOutAfter)
{
    const QString name = element.nodeName();
    Frame frame;
    frame.node = element;
    frame.indentOutAfter = indentOutAfter;
    frame.kind = m_wordWrap ? FrameKind::Wrap : FrameKind::Plain;
    frame.lineEnd = m_addLineEnd && PlainBreakElements().contains(name);
    // A table row always ends its line in wrapped text, or rows would run together.
    if (m_wordWrap && name == QLatin1String("tr"))
        frame.lineEnd = true;
    if (!element.hasChildNodes()) {
        WriteText(QString(), frame.lineEnd);
        if (m_wordWrap) {
            frame.wrap = FormattedEnter(element, name, frame);
            FormattedExit(frame);
        }
        frame.lineEnd = false; // written already
        ClosePlainElement(frame);
        return;
    }
    if (m_wordWrap) {
        frame.wrap = FormattedEnter(element, name, frame);
        if (frame.wrap != WrapKind::Hr)
            frame.next = element.firstChild();
    } else {
        frame.next = element.firstChild();
    }
    m_stack.push_back(std::move(frame));
}

void XmlSerializerCompact::ClosePlainElement(Frame& frame)
{
    if (frame.kind == FrameKind::Wrap && frame.node.hasChildNodes())
        FormattedExit(frame);
    if (frame.lineEnd)
        WriteText(QString(), true);
    const QString name = frame.node.nodeName();
    if (IsTableCell(name)) {
        if (!m_wordWrap) {
            // Cells are separated by tabs, one per column spanned.
            if (!frame.node.nextSibling().isNull()) {
                const int span = ColSpan(frame.node.toElement());
                if (span > 0)
                    Emit(QString(span, QLatin1Char('\t')), false);
            }
        } else {
            const DomNode next = NextElement(frame.node);
            if (!next.isNull() && IsTableCell(next.nodeName()))
                WrapText(QStringLiteral(" | "), false);
        }
    }
    if (frame.indentOutAfter)
        IndentOut();
}

XmlSerializerCompact::WrapKind XmlSerializerCompact::FormattedEnter(const DomNode& element, const QString& name,
                                                                    Frame& frame)
{
    if (name == QLatin1String("ol")) {
        BreakLine();
        frame.counter = 1;
        return WrapKind::Ol;
    }
    if (name == QLatin1String("ul")) {
        BreakLine();
        ++m_ulDepth;
        if (m_elementUlMarker.isEmpty()) {
            frame.marker = QStringLiteral("-   ");
        } else {
            // By code point: a marker outside the basic plane is one character.
            const QList<uint> bullets = m_elementUlMarker.toUcs4();
            const qsizetype at = qBound(qsizetype(1), qsizetype(m_ulDepth), bullets.size()) - 1;
            const char32_t bullet = bullets.at(at);
            const int width = bullet > 0xFFFF ? ((bullet >= 0x1F300 && bullet <= 0x1FAFF) || bullet >= 0x20000 ? 2 : 1)
                                              : Width(char16_t(bullet));
            frame.marker = QString::fromUcs4(&bullet, 1) + QString(4 - width, QLatin1Char(' '));
        }
        return WrapKind::Ul;
    }
    if (name == QLatin1String("blockquote")) {
        BreakLine();
        IndentIn();
        return WrapKind::Blockquote;
    }
    if (name == QLatin1String("hr")) {
        const qint32 width = m_wordWrapChr - m_indentWidth;
        WrapText(width > 0 ? QString(width, QLatin1Char('-')) : QString(), true);
        return WrapKind::Hr;
    }
    if (name == QLatin1String("table")) {
        BreakLine();
        frame.skipBlankText = true;
        return WrapKind::Table;
    }
    if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot")
        || name == QLatin1String("tr")) {
        frame.skipBlankText = true;
    }
    Q_UNUSED(element);
    return WrapKind::Other;
}

void XmlSerializerCompact::FormattedExit(const Frame& frame)
{
    switch (frame.wrap) {
    case WrapKind::Ol:
        BreakLine();
        break;
    case WrapKind::Ul:
        --m_ulDepth;
        BreakLine();
        break;
    case WrapKind::Blockquote:
        IndentOut();
        BreakLine();
        break;
    case WrapKind::Table:
        BreakLine();
        break;
    default:
        break;
    }
}

// In a list, only li children are written, each after its marker and one
// level further in; false skips the child.
bool XmlSerializerCompact::TakeListItem(Frame& frame, const DomNode& child)
{
    if (child.nodeType() != DomNodeType::Element || child.nodeName() != QLatin1String("li"))
        return false;
    QString marker = frame.marker;
    if (frame.wrap == WrapKind::Ol) {
        marker = QString::number(frame.counter) + QLatin1Char('.');
        if (marker.size() < 4)
            marker += QString(4 - marker.size(), QLatin1Char(' '));
        ++frame.counter;
    }
    WrapText(marker, false);
    IndentIn();
    return true;
}

// ---- text -------------------------------------------------------------------------------

void XmlSerializerCompact::WriteText(const QString& piece, bool lineEnd)
{
    if (m_wordWrap)
        WrapText(piece, lineEnd);
    else
        Emit(piece, lineEnd);
}

void XmlSerializerCompact::IndentIn()
{
    SetIndentLevel(m_indentLevel + 1);
}

void XmlSerializerCompact::IndentOut()
{
    SetIndentLevel(m_indentLevel - 1);
}

void XmlSerializerCompact::SetIndentLevel(qint32 level)
{
    m_indentLevel = level;
    m_indentWidth = level * m_indentStep;
    m_indentText = m_indentWidth > 0 ? QString(m_indentWidth, QLatin1Char(' ')) : QString();
}

void XmlSerializerCompact::WritePendingIndent()
{
    if (!m_indentPending)
        return;
    m_indentPending = false;
    if (m_indentLevel >= 1) {
        Emit(m_indentText, false);
        m_writtenWidth += m_indentWidth;
    }
}

void XmlSerializerCompact::StartNewLine()
{
    m_writtenWidth = 0;
    m_indentPending = true;
}

void XmlSerializerCompact::ResetLine()
{
    m_lineBuffer.clear();
    StartNewLine();
    m_prevClass = CharClass::LineStart;
    m_inWhiteRun = false;
    m_firstNonWhitePending = true;
    m_followsWhite = false;
}

void XmlSerializerCompact::ResetWrapState()
{
    m_lineBuffer.clear();
    m_writtenWidth = 0;
    m_lineWidth = 0;
    m_prevClass = CharClass::LineStart;
    m_breakPos = 0;
    m_whiteRunStart = 0;
    m_inWhiteRun = false;
    m_firstNonWhite = 0;
    m_firstNonWhitePending = true;
    m_followsWhite = false;
    m_indentStep = 4;
    SetIndentLevel(0);
    m_atLineStart = false;
    m_lastLineHadText = true;
}

void XmlSerializerCompact::FlushWrap()
{
    if (!m_lineBuffer.isEmpty())
        BreakLine();
}

void XmlSerializerCompact::EmitLine(LineKind kind, const QString& text, bool lineEnd)
{
    if (kind == LineKind::Line) {
        if (!text.isEmpty())
            m_lastLineHadText = true;
        else if (lineEnd && m_atLineStart)
            m_lastLineHadText = false;
        m_atLineStart = lineEnd;
        Emit(text, lineEnd);
        return;
    }
    // A paragraph break: one empty line after a line with text, none after an
    // empty line, none before anything was written.
    bool hadText = false;
    if (m_atLineStart) {
        hadText = m_lastLineHadText;
        m_lastLineHadText = false;
    }
    m_atLineStart = true;
    if (hadText)
        Emit(QStringView(), true);
}

// Positions below are indexes into the working text (the line buffer and the
// new piece); the line starts at index 0 of it.
void XmlSerializerCompact::WrapText(const QString& piece, bool lineEnd)
{
    if (piece.isEmpty()) {
        if (!lineEnd)
            return;
        if (m_lineBuffer.isEmpty()) {
            EmitLine(LineKind::ParagraphBreak, QString(), true);
        } else {
            WritePendingIndent();
            // Without the trailing white run; nothing when the run is all there is.
            QString line = m_lineBuffer;
            const CharClass last = CharClass(Table().bits[line.back().unicode()] & 0x7F);
            if (last == CharClass::White && m_inWhiteRun)
                line = m_whiteRunStart <= 0 ? QString() : line.left(m_whiteRunStart);
            EmitLine(LineKind::Line, line, true);
        }
        m_lineWidth = 0;
        ResetLine();
        return;
    }

    const QString work = m_lineBuffer + piece;
    const qint32 limit = m_wordWrapChr;
    qsizetype lineStart = 0;
    const qsizetype n = work.size();
    const auto& bits = Table().bits;
    for (qsizetype a = m_lineBuffer.size(); a < n && !m_failed; ++a) {
        const char16_t u = work.at(a).unicode();
        const CharClass cls = CharClass(bits[u] & 0x7F);
        const int width = (bits[u] & kWideBit) ? 2 : 1;

        switch (cls) {
        case CharClass::White:
            if (!m_inWhiteRun) {
                m_inWhiteRun = true;
                m_whiteRunStart = a;
                m_firstNonWhitePending = true;
                m_followsWhite = false;
            }
            break;
        case CharClass::LineFeed:
            m_inWhiteRun = false;
            m_firstNonWhitePending = true;
            m_followsWhite = false;
            break;
        case CharClass::Word:
            // A word is not broken, and binds to an opening character before it.
            if (m_prevClass != CharClass::Word && m_prevClass != CharClass::Opening)
                m_breakPos = a;
            break;
        case CharClass::Opening:
            m_breakPos = a;
            break;
        case CharClass::Closing:
            break;
        default:
            if (m_prevClass != CharClass::Opening)
                m_breakPos = a;
            break;
        }
        if (cls != CharClass::White && cls != CharClass::LineFeed && m_firstNonWhitePending) {
            m_firstNonWhite = a;
            m_followsWhite = m_inWhiteRun;
            m_firstNonWhitePending = false;
            m_inWhiteRun = false;
        }

        WritePendingIndent();
        if (m_writtenWidth + m_lineWidth == 0 && cls == CharClass::White) {
            // A blank at the very start of a line is dropped.
            lineStart = a + 1;
        } else if (cls == CharClass::LineFeed) {
            EmitLine(LineKind::Line, work.mid(lineStart, a - lineStart), true);
            lineStart = a + 1;
            m_lineWidth = 0;
            ResetLine();
        } else {
            m_lineWidth += width;
            if (m_writtenWidth + m_lineWidth > limit) {
                if (cls == CharClass::White) {
                    // The line ends before the white run, which is dropped.
                    const qsizetype end = m_whiteRunStart <= lineStart ? lineStart : m_whiteRunStart;
                    EmitLine(LineKind::Line, work.mid(lineStart, end - lineStart), true);
                    lineStart = a + 1;
                    m_lineWidth = 0;
                    StartNewLine();
                } else {
                    // Break before the word (and the white run before it) that
                    // overflows; a word longer than the line is cut where it overflows.
                    const bool afterRun = m_followsWhite && lineStart <= m_whiteRunStart
                                          && m_whiteRunStart <= m_breakPos - 1 && m_breakPos - 1 < m_firstNonWhite;
                    const qsizetype cut = afterRun ? m_whiteRunStart : m_breakPos;
                    if (cut > lineStart) {
                        EmitLine(LineKind::Line, work.mid(lineStart, cut - lineStart), true);
                        lineStart = m_breakPos;
                        m_lineWidth = WidthOf(QStringView(work).mid(m_breakPos, a + 1 - m_breakPos));
                    } else {
                        EmitLine(LineKind::Line, work.mid(lineStart, a - lineStart), true);
                        lineStart = a;
                        m_lineWidth = width;
                        m_breakPos = a;
                    }
                    StartNewLine();
                }
            }
        }
        m_prevClass = cls;
    }

    if (!lineEnd) {
        // The rest waits in the buffer; positions move with it.
        m_lineBuffer = work.mid(lineStart);
        m_breakPos -= lineStart;
        m_whiteRunStart -= lineStart;
        m_firstNonWhite -= lineStart;
        return;
    }
    QString line = work.mid(lineStart);
    if (!line.isEmpty()) {
        const CharClass last = CharClass(bits[line.back().unicode()] & 0x7F);
        if (last == CharClass::White && m_inWhiteRun)
            line = m_whiteRunStart <= lineStart ? QString() : work.mid(lineStart, m_whiteRunStart - lineStart);
    }
    if (!line.isEmpty())
        WritePendingIndent(); // a line carried over by the last character keeps its indentation
    EmitLine(LineKind::Line, line, true);
    m_lineWidth = 0;
    ResetLine();
}
