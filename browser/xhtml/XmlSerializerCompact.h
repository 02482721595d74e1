#pragma once

#include "platform/xml/DomNode.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>

#include <vector>

// Writes a DOM node as text that HTML software and people can read: XHTML
// markup with explicit end tags for elements HTML does not know as empty,
// " />" for those it does, optional line ends after block elements, named
// entities and character references; plain text without tags, flat or
// word-wrapped with list markers, indentation and Japanese line-break rules;
// and markup in which the elements of one namespace are written as BBCode.
//
// One instance serves one use: set the options and the node, call
// SerializeToString or SerializeToFile, read the result, Release. Lines end
// with CR LF everywhere. Walks use a work list, so any depth of tree is fine.
class XmlSerializerCompact
{
public:
    using DomNode = qrx::xml::DomNode;

    XmlSerializerCompact();
    ~XmlSerializerCompact();
    XmlSerializerCompact(const XmlSerializerCompact&) = delete;
    XmlSerializerCompact& operator=(const XmlSerializerCompact&) = delete;

    // --- options (all off, 0 or empty in a new instance) ---------------------------
    DomNode Node() const { return m_node; }
    void SetNode(const DomNode& node) { m_node = node; }
    // Write the node itself; off: only its children.
    bool IncludeNode() const { return m_includeNode; }
    void SetIncludeNode(bool v) { m_includeNode = v; }
    // Off: in markup, the leading and trailing white-space run of each text
    // node each become one space.
    bool PreserveSpace() const { return m_preserveSpace; }
    void SetPreserveSpace(bool v) { m_preserveSpace = v; }
    // Every character from U+0080 up in text and attribute values as a
    // hexadecimal character reference.
    bool CharacterRef() const { return m_characterRef; }
    void SetCharacterRef(bool v) { m_characterRef = v; }
    // Fifteen characters (no-break space, quotes, dashes, currency...) as
    // their HTML entity names; entity-reference nodes stay references.
    bool XhtmlEntityRef() const { return m_xhtmlEntityRef; }
    void SetXhtmlEntityRef(bool v) { m_xhtmlEntityRef = v; }
    // A line end after block elements (markup) or break elements (plain text).
    bool AddLineEnd() const { return m_addLineEnd; }
    void SetAddLineEnd(bool v) { m_addLineEnd = v; }
    bool PlainText() const { return m_plainText; }
    void SetPlainText(bool v) { m_plainText = v; }
    // With PlainText: lines of at most WordWrapChr display columns.
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v) { m_wordWrap = v; }
    qint32 WordWrapChr() const { return m_wordWrapChr; }
    // Bounded by the widest line a text can show: the width turns into
    // repeated output (the rule of an hr element).
    void SetWordWrapChr(qint32 v) { m_wordWrapChr = qMin(v, kMaxWordWrapChr); }
    static constexpr qint32 kMaxWordWrapChr = 1000;
    static constexpr int kMaxColSpan = 1000;
    // Bullets of ul lists by nesting depth; the last serves deeper levels.
    QString ElementUlMarker() const { return m_elementUlMarker; }
    void SetElementUlMarker(const QString& v) { m_elementUlMarker = v; }
    // Elements whose namespace URI is exactly BBCodeNamespace become BBCode tags.
    bool BBCode() const { return m_bbCode; }
    void SetBBCode(bool v) { m_bbCode = v; }
    QString BBCodeNamespace() const { return m_bbCodeNamespace; }
    void SetBBCodeNamespace(const QString& v) { m_bbCodeNamespace = v; }
    // 1 UTF-8 (no byte-order mark), 2 UTF-16LE (with FF FE), 3 an 8-bit
    // encoding with character references: ISO-8859-1 or US-ASCII when
    // SetFileKindByEncoding chose it, else the system code page.
    qint32 FileKind() const { return m_fileKind; }
    void SetFileKind(qint32 v);
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString& v) { m_filePath = v; }

    // --- entry points ------------------------------------------------------------------
    // False only when no node is set; the text goes to Result().
    bool SerializeToString();
    // Writes Node into FilePath by FileKind. False when no node is set, the
    // kind is not 1 to 3, the file cannot be made or a write fails; the last
    // two leave the reason in IsOk, ErrNumber and ErrDescription.
    bool SerializeToFile();
    // "UTF-8" 1, "UTF-16" 2, "iso-8859-1" or "US-ASCII" 3, any other 0 (any
    // case); also sets FileKind.
    qint32 SetFileKindByEncoding(const QString& encoding);
    // Drops the node, the output and the result.
    void Release();

    // --- results -----------------------------------------------------------------------
    QString Result() const { return m_result; }
    bool IsOk() const { return m_isOk; }
    qint32 ErrNumber() const { return m_errNumber; }
    QString ErrDescription() const { return m_errDescription; }

private:
    enum class CodeLimit { None, Latin1, Ascii, SystemCodePage };
    enum class FrameKind : quint8 { Children, Markup, Plain, Wrap };
    enum class WrapKind : quint8 { Other, Ol, Ul, Blockquote, Hr, Table };
    enum class CharClass : quint8 { LineStart, White, LineFeed, Word, Opening, Closing, Other };

    // An element (or the top node) whose children are being written.
    struct Frame
    {
        DomNode node;
        DomNode next;
        FrameKind kind = FrameKind::Children;
        WrapKind wrap = WrapKind::Other;
        bool lineEnd = false;
        bool indentOutAfter = false; // a list item: its list's indentation ends with it
        bool skipBlankText = false;  // table structure: blank text between cells is not content
        qint32 counter = 1;
        QString marker;
        QString name; // a markup element's name, read from the DOM once
    };

    // Walk.
    bool Serialize();
    void WriteTree(const DomNode& top, bool includeTop);
    void OpenNode(const DomNode& node, bool indentOutAfter);
    void CloseFrame(Frame& frame);
    bool TakeListItem(Frame& frame, const DomNode& child);

    // Markup.
    void OpenMarkupElement(const DomNode& element);
    void CloseMarkupElement(const Frame& frame);
    void WriteStartTag(const DomNode& element, const QString& name, bool selfClosed, bool bb, bool lineEnd);
    void WriteEndTag(const DomNode& element, const QString& name, bool bb, bool lineEnd);
    bool IsBbElement(const DomNode& element) const;
    bool IsBlockElement(const DomNode& element, const QString& name) const;
    void WriteMarkupText(const QString& value);
    void WriteCData(const QString& value);
    void WriteEntityReference(const DomNode& node);
    void WriteOwnMarkup(const DomNode& node);

    // Plain text and word wrap.
    void OpenPlainElement(const DomNode& element, bool indentOutAfter);
    void ClosePlainElement(Frame& frame);
    WrapKind FormattedEnter(const DomNode& element, const QString& name, Frame& frame);
    void FormattedExit(const Frame& frame);
    void WriteText(const QString& piece, bool lineEnd);
    void WrapText(const QString& piece, bool lineEnd);
    enum class LineKind { Line, ParagraphBreak };
    void EmitLine(LineKind kind, const QString& text, bool lineEnd);
    void BreakLine() { WrapText(QString(), true); }
    void WritePendingIndent();
    void StartNewLine();
    void ResetLine();
    void ResetWrapState();
    void FlushWrap();
    void IndentIn();
    void IndentOut();
    void SetIndentLevel(qint32 level);

    // Output.
    void Emit(QStringView piece, bool lineEnd);
    void MaybeFlush();
    bool FlushToFile();
    bool OpenFile();
    void CloseFile();
    void FailWrite(int error);
    bool Failed() const { return m_failed; }

    // Options.
    DomNode m_node;
    bool m_includeNode = false;
    bool m_preserveSpace = false;
    bool m_characterRef = false;
    bool m_xhtmlEntityRef = false;
    bool m_addLineEnd = false;
    bool m_plainText = false;
    bool m_wordWrap = false;
    qint32 m_wordWrapChr = 0;
    QString m_elementUlMarker;
    bool m_bbCode = false;
    QString m_bbCodeNamespace;
    qint32 m_fileKind = 0;
    QString m_filePath;
    CodeLimit m_codeLimit = CodeLimit::SystemCodePage;
    QString m_encodingName;

    // Results.
    QString m_result;
    bool m_isOk = true;
    qint32 m_errNumber = 0;
    QString m_errDescription;

    // Output: text collects here; in file mode it goes to the file in chunks.
    bool m_toFile = false;
    bool m_failed = false;
    QString m_text;
    // Regular files are written to a temporary file renamed over the old one;
    // devices and pipes, which a rename would replace, directly.
    QSaveFile m_file;
    QFile m_directFile;
    QFileDevice* m_out = nullptr;
    QStringEncoder m_encoder;
    std::vector<Frame> m_stack;

    // Word-wrap state.
    QString m_lineBuffer;
    qint32 m_writtenWidth = 0;
    qint32 m_lineWidth = 0;
    CharClass m_prevClass = CharClass::LineStart;
    qsizetype m_breakPos = 0;
    qsizetype m_whiteRunStart = 0;
    bool m_inWhiteRun = false;
    qsizetype m_firstNonWhite = 0;
    bool m_firstNonWhitePending = true;
    bool m_followsWhite = false;
    qint32 m_indentLevel = 0;
    qint32 m_indentWidth = 0;
    qint32 m_indentStep = 4;
    QString m_indentText;
    bool m_indentPending = false;
    bool m_atLineStart = false;
    bool m_lastLineHadText = true;
    qint32 m_ulDepth = 0;
};
