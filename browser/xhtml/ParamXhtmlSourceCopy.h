#pragma once

#include <QString>

// What an XHTML copy to the clipboard writes: which node, in which of four
// forms, with which options. Every field is 0, False or empty when made.
class ParamXhtmlSourceCopy
{
public:
    // 0 the whole document, 1 the selected node with its own tags, 2 its content.
    qint32 InputNodeMode() const { return m_inputNodeMode; }
    void LetInputNodeMode(qint32 v) { m_inputNodeMode = v; }
    // 0 XHTML source as text, 1 rich text in the HTML clipboard format,
    // 2 plain text without tags, 3 word-wrapped plain text.
    qint32 FormatMode() const { return m_formatMode; }
    void LetFormatMode(qint32 v) { m_formatMode = v; }
    bool AddLineEnd() const { return m_addLineEnd; }
    void LetAddLineEnd(bool v) { m_addLineEnd = v; }
    bool PreserveSpace() const { return m_preserveSpace; }
    void LetPreserveSpace(bool v) { m_preserveSpace = v; }
    bool XhtmlEntityRef() const { return m_xhtmlEntityRef; }
    void LetXhtmlEntityRef(bool v) { m_xhtmlEntityRef = v; }
    bool CharacterRef() const { return m_characterRef; }
    void LetCharacterRef(bool v) { m_characterRef = v; }
    // The result goes to the clipboard in the HTML clipboard format.
    bool HtmlFormat() const { return m_htmlFormat; }
    void LetHtmlFormat(bool v) { m_htmlFormat = v; }
    qint32 WordWrapChr() const { return m_wordWrapChr; }
    void LetWordWrapChr(qint32 v) { m_wordWrapChr = v; }
    bool BBCode() const { return m_bbCode; }
    void LetBBCode(bool v) { m_bbCode = v; }
    QString BBCodeNamespace() const { return m_bbCodeNamespace; }
    void LetBBCodeNamespace(const QString& v) { m_bbCodeNamespace = v; }
    QString ElementUlMarker() const { return m_elementUlMarker; }
    void LetElementUlMarker(const QString& v) { m_elementUlMarker = v; }

    bool IsPlainText() const { return m_formatMode == 2 || m_formatMode == 3; }
    bool IsWordWrap() const { return m_formatMode == 3; }
    bool IsOuterNode() const { return m_inputNodeMode == 1; }
    bool IsWholeDocument() const { return m_inputNodeMode == 0; }

    // The wizard's wrap width when nothing is stored.
    static constexpr qint32 kDefaultWordWrapChr = 60;

    // The record of an automation copy code (128 to 2047): the whole document
    // and by the code's bits a format (a later bit wins: 1 source,
    // 2 HTML, 8 plain, 256 word-wrapped) and options (4 preserve spaces,
    // 16 character references, 32 line ends, 64 entity names, 128 HTML
    // clipboard format). Word-wrapped text wraps at the wizard's default width:
    // a width of 0 would put every character on a line of its own.
    static ParamXhtmlSourceCopy FromCopyCode(qint32 code);

private:
    qint32 m_inputNodeMode = 0;
    qint32 m_formatMode = 0;
    bool m_addLineEnd = false;
    bool m_preserveSpace = false;
    bool m_xhtmlEntityRef = false;
    bool m_characterRef = false;
    bool m_htmlFormat = false;
    qint32 m_wordWrapChr = 0;
    bool m_bbCode = false;
    QString m_bbCodeNamespace;
    QString m_elementUlMarker;
};
