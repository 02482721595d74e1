/*
 * Reads HTML one character at a time through a state machine and builds a namespace-aware XML tree
 * from it. Run drives the states; finished names, values and texts go to StartTagNamed,
 * AttributeReady, EmitElement, EndTagNamed and EmitText, which work on the node at the top of a
 * stack of open elements. Names are turned into small numbers, so that the stack and the rules for
 * implied end tags compare integers. Characters XML cannot hold are replaced, and attributes it
 * would refuse are dropped. The tree grows in a fragment, which reaches the parent when the text
 * ends.
 */
#include "browser/xhtml/XhtmlTokenizer.h"

#include "browser/xhtml/HtmlNamedReferences.h"
#include "browser/xhtml/XhtmlTools.h"
#include "document/XmlTools.h"
#include "document/XmlToolsLasFactory.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/XmlNames.h"

#include <QVarLengthArray>

#include <array>

using namespace qrx::xml;

namespace {

// Tokenizer states; the numbers are those the design of the tokenizer uses.
enum State {
    Text = 101,
    ScriptText = 102,
    TagOpen = 105,
    StartTagName = 111,
    EndTagName = 112,
    TagRest = 113,
    BeforeAttribute = 120,
    AttributeName = 121,
    AfterAttributeName = 122,
    BeforeValue = 123,
    DoubleQuotedValue = 124,
    SingleQuotedValue = 125,
    UnquotedValue = 126,
    ReferenceStart = 130,
    NamedReference = 131,
    NumericReference = 132,
    DecimalReference = 133,
    HexReference = 134,
    MarkupDeclaration = 140,
    CommentStartDash = 141,
    Comment = 142,
    CommentDash = 143,
    CommentDashDash = 144,
    Doctype = 150,
};

// XhtmlTools::IsNameChar and IsSpaceChar as a table the loop reads inline.
constexpr quint8 kNameChar = 1, kSpaceChar = 2;
constexpr std::array<quint8, 128> kCharClasses = [] {
    std::array<quint8, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = kNameChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = kNameChar;
    // The colon follows '9' in ASCII, so this range takes in the digits and ':', and a prefixed
    // name such as "dc:title" is read as one name.
    for (int c = '0'; c <= ':'; ++c)
        t[size_t(c)] = kNameChar;
    t['.'] = t['-'] = t['_'] = kNameChar;
    t['\t'] = t['\n'] = t['\r'] = t[' '] = kSpaceChar;
    return t;
}();

// The bound is tested before the table is read, because the table has 128 entries; a character
// from 128 on counts as neither a name character nor a space.
inline bool NameChar(char16_t c)
{
    return c < 128 && (kCharClasses[c] & kNameChar);
}

inline bool SpaceChar(char16_t c)
{
    return c < 128 && (kCharClasses[c] & kSpaceChar);
}

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char16_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char16_t AsciiLower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

QString LowerName(const QChar* s, qsizetype length)
{
    QString name(s, length);
    bool ascii = true;
    for (QChar& c : name) {
        if (c.unicode() >= 0x80)
            ascii = false;
        c = QChar(AsciiLower(c.unicode()));
    }
    return ascii ? name : name.toLower();
}

// Whether the text from `at` on begins with `word`, compared without regard to
// ASCII case; never reads past the end.
bool FollowsNoCase(const QChar* s, qsizetype n, qsizetype at, QLatin1StringView word)
{
    if (at + word.size() > n)
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        // Only the page's character is lowered, so `word` has to be given in lower case: "/SCRIPT"
        // in the page matches "/script" here.
        if (AsciiLower(s[at + k].unicode()) != char16_t(word[k].unicode()))
            return false;
    }
    return true;
}

// The characters XML 1.0 allows. Surrogate halves, U+FFFE and U+FFFF fail, and so does 0, which
// AppendNumber counts on for "&#0;".
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The implied end tags: which open element a new element goes into, and
// where the search for it stops.
struct Containers
{
    QLatin1StringView names[3];
    int count = 0;
    // A table between the current element and the container hides the
    // container: the rows and cells of a nested table stay in that table.
    bool stopAtTable = false;
};

// The first position from `from` on that holds `a` or `b`, else `n`: runs
// of plain text, values and comments are passed over in one loop.
qsizetype FindEither(const QChar* s, qsizetype from, qsizetype n, char16_t a, char16_t b)
{
    while (from < n) {
        const char16_t c = s[from].unicode();
        if (c == a || c == b)
            break;
        ++from;
    }
    return from;
}

// Fills `c` with the containers a new element of this name looks for: a "td" belongs in the
// nearest open "tr", so a cell still open in that row has to end first. For other names it returns
// false and leaves `c` as it was. Names are expected in lower case.
bool ContainersOf(const QString& name, Containers& c)
{
    static const QLatin1StringView tr("tr"), tbody("tbody"), thead("thead"), tfoot("tfoot"), dl("dl"), ul("ul"),
        ol("ol"), table("table"), select("select"), optgroup("optgroup"), colgroup("colgroup");
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        c = {{tr}, 1, true};
    else if (name == QLatin1String("tr"))
        c = {{tbody, thead, tfoot}, 3, true};
    else if (name == QLatin1String("dt") || name == QLatin1String("dd"))
        c = {{dl}, 1, false};
    else if (name == QLatin1String("li"))
        c = {{ul, ol}, 2, false};
    else if (name == QLatin1String("tbody") || name == QLatin1String("thead") || name == QLatin1String("tfoot")
             || name == QLatin1String("colgroup"))
        c = {{table}, 1, false};
    else if (name == QLatin1String("option"))
        c = {{select, optgroup}, 2, false};
    else if (name == QLatin1String("optgroup"))
        c = {{select}, 1, false};
    else if (name == QLatin1String("col"))
        c = {{table, colgroup}, 2, false};
    else
        return false;
    return true;
}

// Elements the engine writes without an end tag besides the empty elements
// of XHTML; opened, they would take in everything after them.
// A namespace declaration XML accepts: no reserved prefix ("xmlns", or one
// beginning with "xml", whatever its case), a value, and neither of the two
// reserved namespaces.
// Neither namespace may be bound by a declaration, a default one included.
bool ReservedNamespace(const QString& uri)
{
    return uri == QLatin1String("http://www.w3.org/XML/1998/namespace")
           || uri == QLatin1String("http://www.w3.org/2000/xmlns/");
}

bool AcceptableDeclaration(const QString& prefix, const QString& value)
{
    // An empty value fails because Namespaces in XML 1.0 does not let a declaration unbind a
    // prefix.
    if (prefix.startsWith(QLatin1String("xml"), Qt::CaseInsensitive) || value.isEmpty())
        return false;
    return !ReservedNamespace(value);
}

// NameId asks this once for a new name. The elements listed are put into the tree but not on the
// stack of open elements, so text after a "<wbr>" becomes its sibling and not its child.
bool WrittenWithoutEndTag(const QString& name)
{
    static const QStringList kNames = {QStringLiteral("embed"), QStringLiteral("source"),  QStringLiteral("track"),
                                       QStringLiteral("wbr"),   QStringLiteral("bgsound"), QStringLiteral("keygen")};
    return kNames.contains(name);
}

bool ClosesParagraph(const QString& name)
{
    if (name == QLatin1String("p"))
        return true;
    // The second character must be a digit from 1 to 6, so "h2" passes while "hr" fails.
    return name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1')
           && name.at(1) <= QLatin1Char('6');
}

} // namespace

XhtmlTokenizer::XhtmlTokenizer(XmlTools& tools, bool& status)
    : m_tools(tools)
    , m_status(status)
{ }

// Puts U+FFFD in place of what XML cannot hold. One code unit is replaced by one, so the length
// stays the same.
QString XhtmlTokenizer::XmlSafe(QString text)
{
    // Nearly every text holds only characters below the surrogates and no
    // control characters but the three line characters: a loop without
    // branches finds that; any other text gets the exact check.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    bool unusual = false;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = p[i];
        // Bitwise operators keep the loop free of branches. Everything from 0xD800 up counts as
        // unusual, allowed characters such as U+FF01 included; for those the exact check below
        // decides, and the text comes back unchanged.
        unusual |= (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) | (c >= 0xD800);
    }
    if (!unusual || names::isXmlText(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate is kept when a low one follows it, and the pair is copied in one step.
        // A lone half, for example one at the very end of the text, becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || !IsXmlChar(c.unicode())) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

// The stack, the positions kept per name and the prefix scopes are emptied at both ends of a run,
// so nothing of one tree leaks into the next. Name numbers, element prototypes and shared strings
// are kept from run to run.
void XhtmlTokenizer::Run(const QString& text, DomNode parent)
{
    // The caller's string is read in place: this pointer is good only while `text` lives and stays
    // unchanged, that is, during this call.
    m_s = text.constData();
    m_n = text.size();
    m_textStart = 0;
    m_builder.clear();
    m_open.clear();
    for (std::vector<int>& open : m_openByName)
        open.clear();
    m_prefixScopes.clear();
    // The fragment is the floor of the stack. PopTo leaves it there, so m_open.back() is valid for
    // the whole loop and content outside all elements lands at the top level. Its name is -1,
    // which must not be used as an index.
    m_open.push_back({m_tools.CreateDocumentFragment(), -1, Space::None, {}});
    // A name keeps its number once it has one, so these are looked up on the first run and
    // compared as integers from then on.
    if (m_idP < 0) {
        m_idP = NameId(u"p");
        m_idTable = NameId(u"table");
        m_idScript = NameId(u"script");
        m_idHtml = NameId(u"html");
        m_idParam = NameId(u"param");
        m_idBase = NameId(u"base");
        m_idFrameset = NameId(u"frameset");
    }

    int state = Text;
    int returnState = Text;
    qsizetype markupStart = 0; // the "<" that opened the markup being read
    qsizetype nameStart = 0;
    qsizetype attributeStart = 0;
    qsizetype referenceStart = 0;
    qsizetype ampersand = 0;

    const QChar* s = m_s;
    const qsizetype n = m_n;
    // Markup read so far becomes ordinary text from its "<" on.
    auto restartAtMarkup = [&](int next) {
        m_builder.clear();
        m_textStart = markupStart;
        state = next;
    };
    // A reference that decodes to nothing stays as written: its raw text is
    // copied with the text around it, and the character that ended it is read
    // again in the state the reference began in.
    auto keepReferenceLiteral = [&] {
        m_textStart = ampersand;
        state = returnState;
    };
    // Text and values decode references; the raw text before the "&" is kept first.
    auto startReference = [&](qsizetype at) {
        // An empty builder means that no text has been gathered yet, so room for the whole run is
        // set aside here. `state` still tells which kind of text or value is being read; it is
        // saved in returnState before it changes.
        if (m_builder.isEmpty())
            ReserveBuilder(at, state);
        AppendRaw(at);
        ampersand = at;
        returnState = state;
        state = ReferenceStart;
    };
    auto endValue = [&](qsizetype at) {
        // Without gathered text the value is one slice of the page and skips the builder. An empty
        // value such as "" takes the other branch and gives an empty string. The attribute itself
        // is set after the switch, when m_attributeReady is seen.
        if (m_builder.isEmpty() && at > m_textStart) {
            m_attributeValue = Shared(QStringView(s + m_textStart, at - m_textStart)); // no reference in it
        } else {
            AppendRaw(at);
            m_attributeValue = TakeBuilder();
        }
        m_attributeReady = true;
        state = BeforeAttribute;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        // Set when a character merely ended what came before it and has to be read once more in
        // the new state. In "&#65<" the '<' ends the digits; the second pass reads it as the start
        // of a tag and emits the text "A".
        bool again;
        do {
            again = false;
            switch (state) {
            case Text:
                if (c == '<') {
                    EmitText(i);
                    markupStart = i;
                    state = TagOpen;
                } else if (c == '&') {
                    startReference(i);
                } else {
                    // FindEither gives the position of the next '<' or '&', or n. The -1 makes up
                    // for the loop's own ++i, which then lands exactly there; the other states
                    // that skip ahead do the same.
                    i = FindEither(s, i + 1, n, '<', '&') - 1;
                }
                break;
            case ScriptText:
                // Inside a script only "<!--" and "</script" count as markup. Any other '<', as in
                // "a<b", is passed over as text, and references are not decoded.
                if (c == '<' && FollowsNoCase(s, n, i + 1, QLatin1StringView("!--"))) {
                    EmitText(i);
                    // Moves to the second dash: with '<' at 10, i becomes 13 and the comment's
                    // text begins at 14.
                    i += 3;
                    m_textStart = i + 1;
                    state = Comment;
                } else if (c == '<' && FollowsNoCase(s, n, i + 1, QLatin1StringView("/script"))) {
                    EmitText(i);
                    markupStart = i;
                    state = TagOpen;
                } else if (c != '<') {
                    i = FindEither(s, i + 1, n, '<', '<') - 1;
                }
                break;
            case TagOpen:
                if (c == '!') {
                    state = MarkupDeclaration;
                } else if (c == '?') {
                    // No processing instruction is made from the text: "<?xml" goes back to being
                    // ordinary text from its '<' on.
                    restartAtMarkup(Text);
                } else if (NameChar(c)) {
                    nameStart = i;
                    state = StartTagName;
                } else if (c == '/') {
                    nameStart = i + 1;
                    state = EndTagName;
                } else if (SpaceChar(c)) {
                    // A '<' before a space is text. What stood before it has already been emitted,
                    // so "a < b" is handed on in two pieces, "a " and "< b".
                    restartAtMarkup(m_inScript ? ScriptText : Text);
                }
                break;
            case StartTagName:
                if (SpaceChar(c)) {
                    StartTagNamed(nameStart, i);
                    state = BeforeAttribute;
                } else if (c == '/') {
                    StartTagNamed(nameStart, i);
                    m_selfClosing = true;
                    state = BeforeAttribute;
                } else if (c == '>') {
                    StartTagNamed(nameStart, i);
                    m_tagComplete = true;
                    // m_tagComplete ends the tag after this character. m_emitElement asks for
                    // EmitElement as well, so it is set for start tags read to their '>' and not
                    // for end tags or tags with a broken name.
                    m_emitElement = true;
                } else if (!NameChar(c)) {
                    state = TagRest; // a tag with a broken name makes nothing
                } else {
                    while (i + 1 < n && NameChar(s[i + 1].unicode()))
                        ++i;
                }
                break;
            case EndTagName:
                if (SpaceChar(c)) {
                    EndTagNamed(nameStart, i);
                    state = TagRest;
                } else if (c == '>') {
                    EndTagNamed(nameStart, i);
                    m_tagComplete = true;
                } else {
                    while (i + 1 < n && s[i + 1].unicode() != '>' && !SpaceChar(s[i + 1].unicode()))
                        ++i;
                }
                break;
            case TagRest:
                if (c == '>')
                    m_tagComplete = true;
                else
                    i = FindEither(s, i + 1, n, '>', '>') - 1;
                break;
            case BeforeAttribute:
                if (c == '/') {
                    m_selfClosing = true;
                } else if (NameChar(c)) {
                    // The start of another attribute takes the slash back: in `<a / href="x">` it
                    // does not make the tag self-closing.
                    m_selfClosing = false;
                    attributeStart = i;
                    state = AttributeName;
                } else if (c == '>') {
                    m_tagComplete = true;
                    m_emitElement = true;
                }
                break;
            case AttributeName:
                if (NameChar(c)) {
                    while (i + 1 < n && NameChar(s[i + 1].unicode()))
                        ++i;
                    break;
                }
                m_attributeName = NameOf(LowerNameId(s + attributeStart, i - attributeStart));
                // SVG and MathML tell upper from lower case ("viewBox"), so the written form is
                // kept beside the lowered one and AttributeReady picks between them.
                if (m_foreign)
                    m_attributeNameAsWritten = QString(s + attributeStart, i - attributeStart);
                if (c == '=') {
                    state = BeforeValue;
                } else if (c == '>') {
                    // XML has no attributes without a value, so one gets the value "true": `<input
                    // disabled>` is stored as disabled="true".
                    m_attributeValue = QStringLiteral("true");
                    m_attributeReady = true;
                    m_tagComplete = true;
                    m_emitElement = true;
                } else {
                    state = AfterAttributeName;
                }
                break;
            case AfterAttributeName:
                if (c == '=') {
                    state = BeforeValue;
                } else if (c == '>') {
                    m_attributeValue = QStringLiteral("true");
                    m_attributeReady = true;
                    m_tagComplete = true;
                    m_emitElement = true;
                } else if (NameChar(c)) {
                    // A second name shows that the one before it had no value. AttributeReady runs
                    // after this character, and m_attributeName still holds the earlier name then,
                    // because it is replaced only when the new name ends.
                    m_attributeValue = QStringLiteral("true");
                    m_attributeReady = true;
                    attributeStart = i;
                    state = AttributeName;
                }
                break;
            case BeforeValue:
                if (c == '"' || c == '\'') {
                    m_textStart = i + 1;
                    m_builder.clear();
                    state = c == '"' ? DoubleQuotedValue : SingleQuotedValue;
                } else if (!SpaceChar(c)) {
                    // The value begins here; its first character is read as a
                    // value character, so "a=>" ends the tag with an empty value
                    // instead of reading on into the content.
                    m_textStart = i;
                    m_builder.clear();
                    state = UnquotedValue;
                    again = true;
                }
                break;
            case DoubleQuotedValue:
            case SingleQuotedValue: {
                const char16_t quote = state == DoubleQuotedValue ? '"' : '\'';
                if (c == quote)
                    endValue(i);
                else if (c == '&')
                    startReference(i);
                else
                    i = FindEither(s, i + 1, n, quote, '&') - 1;
                break;
            }
            case UnquotedValue:
                if (SpaceChar(c) || c == '>') {
                    // A slash is part of an unquoted value, so `<a href=x/>` gives "x/" and leaves
                    // the tag not self-closing.
                    endValue(i);
                    if (c == '>') {
                        m_tagComplete = true;
                        m_emitElement = true;
                    }
                } else if (c == '&') {
                    startReference(i);
                }
                break;
            case ReferenceStart:
                if (c == '#') {
                    state = NumericReference;
                } else if (NameChar(c)) {
                    referenceStart = i;
                    state = NamedReference;
                } else {
                    keepReferenceLiteral();
                    again = true;
                }
                break;
            case NamedReference:
                if (NameChar(c))
                    break;
                if (c == ';' && AppendReference(QStringView(s + referenceStart, i - referenceStart))) {
                    m_textStart = i + 1;
                    state = returnState;
                } else if (c == ';') {
                    // Not a name HTML knows: the text stays as it was written.
                    m_textStart = ampersand;
                    state = returnState;
                } else {
                    keepReferenceLiteral();
                    again = true;
                }
                break;
            case NumericReference:
                if (c == 'x' || c == 'X') {
                    referenceStart = i + 1;
                    state = HexReference;
                } else if (IsDigit(c)) {
                    referenceStart = i;
                    state = DecimalReference;
                } else {
                    keepReferenceLiteral();
                    again = true;
                }
                break;
            case DecimalReference:
            case HexReference: {
                const bool hex = state == HexReference;
                if (hex ? IsHexDigit(c) : IsDigit(c))
                    break;
                if (i == referenceStart) { // "&#x" without a digit
                    keepReferenceLiteral();
                    again = true;
                    break;
                }
                // The number is decoded with or without a ';' after it; without one, the character
                // that ended the digits belongs to the text and is read again.
                AppendNumber(referenceStart, i, hex ? 16 : 10);
                state = returnState;
                if (c == ';') {
                    m_textStart = i + 1;
                } else {
                    m_textStart = i;
                    again = true;
                }
                break;
            }
            case MarkupDeclaration:
                if (c == '-')
                    state = CommentStartDash;
                else if (c == 'D')
                    state = Doctype;
                else
                    restartAtMarkup(Text);
                break;
            case CommentStartDash:
                if (c == '-') {
                    m_textStart = i + 1;
                    state = Comment;
                } else {
                    restartAtMarkup(Text);
                }
                break;
            case Comment:
                if (c == '-')
                    state = CommentDash;
                else
                    i = FindEither(s, i + 1, n, '-', '-') - 1;
                break;
            case CommentDash:
                state = c == '-' ? CommentDashDash : Comment;
                break;
            case CommentDashDash:
                if (c == '>') {
                    // The two dashes before the ">" close the comment.
                    QString content = XmlSafe(QString(s + m_textStart, i - 2 - m_textStart));
                    DomNode comment;
                    if (m_tools.CreateComment(content, comment, true))
                        AppendToCurrent(comment);
                    m_builder.clear();
                    m_textStart = i + 1;
                    state = m_inScript ? ScriptText : Text;
                } else if (c != '-') {
                    state = Comment;
                }
                break;
            case Doctype:
                if (c == '>') {
                    // The document type makes no node; text begins anew after its '>'.
                    m_builder.clear();
                    m_textStart = i + 1;
                    state = Text;
                } else {
                    i = FindEither(s, i + 1, n, '>', '>') - 1;
                }
                break;
            }
        } while (again);

        // The attribute is served before the tag: in `<a b>` the '>' finishes both at once, and
        // EmitElement needs the complete set of attributes.
        if (m_attributeReady) {
            m_attributeReady = false;
            AttributeReady();
        }
        if (m_tagComplete) {
            m_tagComplete = false;
            if (m_emitElement) {
                m_emitElement = false;
                EmitElement();
            }
            m_tag = Tag::None;
            m_element = DomElement();
            m_las.reset();
            m_selfClosing = false;
            // m_inScript was set from the tag's own name, so the content of a "script" element is
            // read by the script rules and all other content as text.
            state = m_inScript ? ScriptText : Text;
            m_builder.clear();
            m_textStart = i + 1;
        }
    }
    // Text that stops inside a reference keeps it (decoded when its digits are
    // there), and a script left open keeps its text.
    switch (state) {
    case ReferenceStart:
    case NamedReference:
    case NumericReference:
        m_textStart = ampersand;
        state = returnState;
        break;
    case DecimalReference:
    case HexReference:
        if (n > referenceStart) {
            AppendNumber(referenceStart, n, state == HexReference ? 16 : 10);
            m_textStart = n;
        } else {
            m_textStart = ampersand;
        }
        state = returnState;
        break;
    default:
        break;
    }
    // Input that stops inside a comment or an attribute value loses that piece. A reference cut
    // off inside a value goes back to the value's state above, so it is not mistaken for text
    // either.
    if (state == Text || state == ScriptText)
        EmitText(n);

    // Elements still open need no closing, since nodes go into the tree when they are made. The
    // handle is copied out first because clearing the stack destroys its entry.
    const DomNode fragment = m_open.front().node;
    m_open.clear();
    for (std::vector<int>& open : m_openByName)
        open.clear();
    m_prefixScopes.clear();
    m_tools.AppendChild(parent, fragment);
}

void XhtmlTokenizer::AppendRaw(qsizetype end)
{
    // Copies from m_textStart up to `end` but leaves m_textStart where it is; the caller moves it
    // past what has been read. An empty range, as right after a decoded reference, adds nothing.
    if (end > m_textStart)
        m_builder.append(m_s + m_textStart, end - m_textStart);
}

// Makes one text node of the decoded text gathered so far and the raw rest. For "x&amp;y" the
// builder holds "x&" when the end is reached, and AppendRaw adds the "y".
void XhtmlTokenizer::EmitText(qsizetype end)
{
    QString value;
    if (m_builder.isEmpty()) {
        // No reference in it: the text is taken as it stands, in one copy.
        if (end <= m_textStart)
            return;
        value = Shared(QStringView(m_s + m_textStart, end - m_textStart));
    } else {
        AppendRaw(end);
        value = TakeBuilder();
    }
    DomNode text;
    if (m_tools.CreateTextNode(XmlSafe(std::move(value)), text))
        AppendToCurrent(text);
}

void XhtmlTokenizer::AppendToCurrent(const DomNode& node)
{
    // A node the DOM refuses is recorded through the tools and left out. An exception that got
    // past here would end the run and lose the rest of the page.
    try {
        m_open.back().node.appendChild(node);
    } catch (const DomError& e) {
        m_tools.RecordDomError(e);
    }
}

void XhtmlTokenizer::NoteForCleanUp(const DomElement& element)
{
    if (!m_cleanUpList || element.isNull())
        return;
    const QString name = element.nodeName();
    // Used for foreign and prefixed elements; StartTagNamed notes plain HTML ones by their number.
    // The frameset is compared by its local name, so a prefixed one counts too, while the other
    // three must stand without a prefix.
    if (name == QLatin1String("script") || name == QLatin1String("param") || name == QLatin1String("base")
        || (name.endsWith(QLatin1String("frameset")) && element.baseName() == QLatin1String("frameset")))
        m_cleanUpList->push_back(element);
}

// Reserves the raw length of the run as an estimate, from m_textStart to the character that will
// end it. "a&lt;b" asks for 6 characters and needs 3; TakeBuilder gives back excess room in longer
// texts.
void XhtmlTokenizer::ReserveBuilder(qsizetype from, int state)
{
    qsizetype end = from;
    switch (state) {
    case Text:
        end = FindEither(m_s, from, m_n, '<', '<');
        break;
    case DoubleQuotedValue:
        end = FindEither(m_s, from, m_n, '"', '"');
        break;
    case SingleQuotedValue:
        end = FindEither(m_s, from, m_n, '\'', '\'');
        break;
    default:
        while (end < m_n && !SpaceChar(m_s[end].unicode()) && m_s[end].unicode() != '>')
            ++end;
        break;
    }
    m_builder.reserve(end - m_textStart);
}

// Keeps short strings in a table of 4096 slots, so that repeated values and texts share one
// buffer. A slot holding a different text is overwritten: a collision costs a new copy but cannot
// give a wrong string, because the contents are compared.
QString XhtmlTokenizer::Shared(QStringView text)
{
    constexpr size_t kSlots = 4096;
    if (text.isEmpty() || text.size() > kLongestShared)
        return text.toString();
    if (m_shared.empty())
        m_shared.resize(kSlots);
    // The mask picks a slot correctly only because kSlots is a power of two.
    QString& slot = m_shared[qHash(text) & (kSlots - 1)];
    if (slot != text)
        slot = text.toString();
    return slot;
}

QString XhtmlTokenizer::TakeBuilder()
{
    if (!m_builder.isEmpty() && m_builder.size() <= kLongestShared) {
        // Shared returns a string of its own and not a view, so the builder can be cleared. It has
        // to be: an empty builder is how the next text or value tells that nothing has been
        // gathered.
        QString text = Shared(m_builder);
        m_builder.clear();
        return text;
    }
    QString text = std::exchange(m_builder, QString());
    // Many references leave room the node would keep for good.
    if (text.capacity() - text.size() > text.size() / 4)
        text.squeeze();
    return text;
}

bool XhtmlTokenizer::AppendReference(QStringView name)
{
    QStringView text;
    // On failure the builder is untouched, so Run can still take the reference as it was written.
    if (!HtmlNamedReferences::Lookup(name, text))
        return false;
    m_builder += text;
    return true;
}

void XhtmlTokenizer::AppendNumber(qsizetype from, qsizetype to, int base)
{
    // Anything beyond the last code point (however many digits) is out of
    // range; so are the characters XML cannot hold.
    char32_t value = 0;
    // Stopping at the first value beyond 0x10FFFF also rules out overflow: the largest value that
    // goes on gives 0x10FFFF * 16 + 15 = 0x10FFFFF, which fits easily in 32 bits.
    for (qsizetype k = from; k < to && value <= 0x10FFFF; ++k) {
        const char16_t c = m_s[k].unicode();
        // Letters are lowered first, so 'B' and 'b' both give 'b' - 'a' + 10 = 11.
        const int digit = IsDigit(c) ? c - '0' : AsciiLower(c) - 'a' + 10;
        value = value * base + digit;
    }
    if (!IsXmlChar(value))
        value = 0xFFFD;
    // Code points beyond 0xFFFF need two UTF-16 units: "&#x1F600;" adds 0xD83D and then 0xDE00.
    if (value > 0xFFFF) {
        m_builder += QChar(QChar::highSurrogate(value));
        m_builder += QChar(QChar::lowSurrogate(value));
    } else {
        m_builder += QChar(char16_t(value));
    }
}

// --- names ------------------------------------------------------------------------------

int XhtmlTokenizer::NameId(QStringView name)
{
    // Returns the number of a name and gives it the next free one when it is new. The rebuild
    // below has to use the very same hash, or names stored earlier would not be found in the grown
    // table.
    size_t hash = 14695981039346656037ull;
    for (const QChar c : name)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    // Done before the search, so a free slot is sure to exist and the probing loops end. The first
    // call makes 64 slots; with 32 names stored 64 < 66 holds, and the table goes to 256, the
    // first power of two not below 132.
    if (m_nameSlots.size() < 2 * (m_names.size() + 1)) {
        // Grown to keep the table at most half full.
        size_t size = 64;
        while (size < 4 * (m_names.size() + 1))
            size *= 2; // a power of two: slots are picked by mask
        m_nameSlots.assign(size, -1);
        for (size_t id = 0; id < m_names.size(); ++id) {
            size_t h = 14695981039346656037ull;
            for (const QChar c : m_names[id].name)
                h = (h ^ c.unicode()) * 1099511628211ull;
            size_t slot = h & (m_nameSlots.size() - 1);
            while (m_nameSlots[slot] >= 0)
                slot = (slot + 1) & (m_nameSlots.size() - 1);
            m_nameSlots[slot] = int(id);
        }
    }
    size_t slot = hash & (m_nameSlots.size() - 1);
    while (m_nameSlots[slot] >= 0) {
        // Different names can meet in one slot, so the name itself is compared before the search
        // moves on to the next slot, wrapping round at the end.
        if (m_names[size_t(m_nameSlots[slot])].name == name)
            return m_nameSlots[slot];
        slot = (slot + 1) & (m_nameSlots.size() - 1);
    }
    const int id = int(m_names.size());
    m_nameSlots[slot] = id;
    NameInfo info;
    info.name = name.toString();
    info.closesParagraph = ClosesParagraph(info.name);
    info.pushed = XhtmlTools::NeedsEndTag(info.name) && !WrittenWithoutEndTag(info.name);
    // These three lists grow together, because a name's number is the index into each of them.
    m_names.push_back(info);
    m_openByName.emplace_back();
    m_prototypes.emplace_back();
    Containers containers;
    // The containers need numbers too, so NameId calls itself; this ends, since the chains are
    // short and have no loop ("td", "tr", "tbody", "table"). The numbers are gathered first and
    // the entry is fetched afterwards, as a reference taken earlier could dangle once m_names
    // grows.
    if (ContainersOf(m_names.back().name, containers)) {
        std::vector<int> ids;
        for (int k = 0; k < containers.count; ++k)
            ids.push_back(NameId(QString(containers.names[k]))); // may grow m_names
        NameInfo& added = m_names[size_t(id)];
        added.containerCount = containers.count;
        added.stopAtTable = containers.stopAtTable;
        for (int k = 0; k < containers.count; ++k)
            added.containers[k] = ids[size_t(k)];
    }
    return id;
}

int XhtmlTokenizer::LowerNameId(const QChar* s, qsizetype length)
{
    // Lowers into a buffer on the stack, so a known ASCII name is found without making a QString.
    // One character from 0x80 on sends the whole name to LowerName, because Unicode lowering can
    // change its length.
    QVarLengthArray<char16_t, 64> lower(length);
    for (qsizetype k = 0; k < length; ++k) {
        const char16_t c = s[k].unicode();
        if (c >= 0x80)
            return NameId(LowerName(s, length));
        lower[k] = AsciiLower(c);
    }
    return NameId(QStringView(lower.constData(), length));
}

XhtmlTokenizer::Space XhtmlTokenizer::SpaceOf(const QString& namespaceUri)
{
    if (namespaceUri.isEmpty())
        return Space::None;
    if (namespaceUri == XhtmlTools::XhtmlNamespace())
        return Space::Xhtml;
    if (namespaceUri == SvgNamespace())
        return Space::Svg;
    if (namespaceUri == MathMlNamespace())
        return Space::MathMl;
    return Space::Other;
}

const QString& XhtmlTokenizer::SvgNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/2000/svg");
    return ns;
}

const QString& XhtmlTokenizer::MathMlNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/1998/Math/MathML");
    return ns;
}

DomElement XhtmlTokenizer::NewXhtmlElement(int name)
{
    // The first element of a name is made by the tools and kept as a pattern; the caller gets a
    // shallow clone even then. The pattern therefore stays out of the tree and gathers no
    // attributes. If making it fails it stays null, and the next call tries again.
    DomElement& prototype = m_prototypes[size_t(name)];
    if (prototype.isNull()) {
        prototype = m_tools.CreateElementNs(NameOf(name), XhtmlTools::XhtmlNamespace(), false);
        return prototype.isNull() ? DomElement() : prototype.cloneNode(false).toElement();
    }
    return prototype.cloneNode(false).toElement();
}

// --- tags -------------------------------------------------------------------------------

void XhtmlTokenizer::StartTagNamed(qsizetype start, qsizetype end)
{
    // HTML and foreign elements are made and put into the tree as soon as the name is read, and
    // their attributes are set on them later. A prefixed element is only gathered in m_las here;
    // EmitElement makes its node once the attributes are known.
    const int id = LowerNameId(m_s + start, end - start);
    const QString& name = NameOf(id);
    m_inScript = id == m_idScript;
    // Stays None when the name is malformed or the element cannot be made; AttributeReady and
    // EmitElement then drop whatever the rest of the tag brings.
    m_tag = Tag::None;
    m_foreign = false;
    bool hasPrefix = false;
    if (!XmlTools::ParseQName(name, hasPrefix))
        return; // no element: its attributes and its end of tag make nothing
    if (hasPrefix) {
        m_las = std::make_shared<qrx::prolog::LasNode>();
        m_las->nodeType = 1;
        m_las->LetNodeName(name);
        m_las->LetNamespaceUri(LookupPrefix(m_las->Prefix()));
        m_tag = Tag::Prefixed;
        return;
    }
    const Space space = ForeignSpaceOf(id);
    const Space parentSpace = m_open.back().space;
    m_foreign = space != Space::Xhtml;
    if (m_foreign) {
        // Foreign elements keep their case and take none of HTML's implied
        // end tags; the one that enters a namespace declares it.
        const QString asWritten(m_s + start, end - start);
        // The last argument asks for a declaration where the namespace changes: an "svg" in HTML
        // content gets one, a "path" directly inside that "svg" does not.
        m_element = m_tools.CreateElementNs(asWritten, space == Space::Svg ? SvgNamespace() : MathMlNamespace(),
                                            parentSpace != space);
        if (m_element.isNull())
            return;
        AppendToCurrent(m_element);
        NoteForCleanUp(m_element);
        // Pushed under the number of the lower-case name although the element keeps its case,
        // because EndTagNamed looks names up in lower case; so "</linearGradient>" finds its
        // element.
        Push(m_element, id, {});
        m_tag = Tag::Element;
        return;
    }
    // Back in HTML inside SVG or MathML, the element declares XHTML again.
    const bool declare = id == m_idHtml || (parentSpace != Space::None && parentSpace != Space::Xhtml);
    m_element = declare ? m_tools.CreateElementNs(name, XhtmlTools::XhtmlNamespace(), true) : NewXhtmlElement(id);
    if (m_element.isNull())
        return;
    // Closing comes before appending, since it changes which node is the current one. It comes
    // after the element is made, so an element that fails closes nothing.
    CloseImpliedElements(id);
    AppendToCurrent(m_element);
    // Its name is the lower-case one the number stands for.
    if (m_cleanUpList && (id == m_idScript || id == m_idParam || id == m_idBase || id == m_idFrameset))
        m_cleanUpList->push_back(m_element);
    if (m_names[size_t(id)].pushed)
        Push(m_element, id, {});
    m_tag = Tag::Element;
}

void XhtmlTokenizer::AttributeReady()
{
    // A failed check drops this one attribute and leaves the element as it is. Foreign elements
    // take the name as written, the others the lowered one.
    const QString& name = m_foreign && m_tag == Tag::Element ? m_attributeNameAsWritten : m_attributeName;
    bool hasPrefix = false;
    if (m_tag == Tag::None || !XmlTools::ParseQName(name, hasPrefix))
        return;
    if (m_tag == Tag::Element && name == QLatin1String("xmlns"))
        return; // the element's namespace is decided here, whatever the page says
    QString localName;
    const QString prefix = hasPrefix ? XmlTools::SplitQualifiedName(name, localName) : QString();
    const QString value = XmlSafe(m_attributeValue);
    // XML refuses these: the page would not load again.
    if (prefix == QLatin1String("xmlns") && !AcceptableDeclaration(localName, value))
        return;
    // A plain "xmlns" gets this far only on a prefixed element; for the others it was turned away
    // above.
    if (name == QLatin1String("xmlns") && ReservedNamespace(value))
        return;
    // HTML parsers know "xlink" in SVG and MathML without a declaration, XML does not. The
    // declaration is therefore added before the attribute that needs it.
    if (m_foreign && m_tag == Tag::Element && prefix == QLatin1String("xlink") && !PrefixBound(prefix))
        m_tools.SetAttribute(m_element, QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    if (!PrefixBound(prefix))
        return; // a prefix bound to nothing cannot be written as XML
    if (hasPrefix && prefix != QLatin1String("xmlns") && HoldsSameExpandedName(prefix, localName)) {
        // Two prefixes bound to one namespace: XML refuses the second name,
        // so the page would not load again. The first stays.
        m_status = false;
        return;
    }
    if (m_tag == Tag::Prefixed) {
        // The light node keeps the first of two attributes with one name.
        (void)m_las->SetAttribute(name, value);
        return;
    }
    // A second declaration of one prefix would move the attributes already
    // read into another namespace; the first stays, as for prefixed tags.
    if (prefix == QLatin1String("xmlns") && !m_element.getAttributeNode(name).isNull())
        return;
    if (!m_tools.SetAttribute(m_element, name, value))
        return;
    // A declaration on an open element is in scope for what it holds.
    if (prefix == QLatin1String("xmlns") && !m_open.empty() && m_open.back().node == m_element) {
        m_open.back().prefixes.append(localName);
        m_prefixScopes[localName].append(value);
    }
}

bool XhtmlTokenizer::PrefixBound(const QString& prefix) const
{
    // These three need no declaration. For other prefixes a binding on an open element or one
    // already read in this tag is enough; an empty namespace counts as no binding.
    if (prefix.isEmpty() || prefix == QLatin1String("xmlns") || prefix == QLatin1String("xml"))
        return true;
    if (!LookupPrefix(prefix).isEmpty())
        return true;
    const QString declaration = QStringLiteral("xmlns:") + prefix;
    if (m_tag == Tag::Prefixed)
        return m_las->GetAttribute(declaration) != nullptr;
    return !m_element.getAttribute(declaration).isEmpty();
}

QString XhtmlTokenizer::PrefixNamespace(const QString& prefix) const
{
    if (prefix == QLatin1String("xml"))
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    const QString declaration = QStringLiteral("xmlns:") + prefix;
    // The tag's own declaration is asked first, because in XML the innermost one wins over those
    // of the enclosing elements.
    if (m_tag == Tag::Prefixed) {
        if (const auto own = m_las->GetAttribute(declaration))
            return own->NodeValue();
    } else {
        bool found = false;
        const QString own = m_element.getAttribute(declaration, &found);
        if (found)
            return own;
    }
    return LookupPrefix(prefix);
}

bool XhtmlTokenizer::HoldsSameExpandedName(const QString& prefix, const QString& localName) const
{
    // With "a" and "b" both bound to "urn:x", `a:k` followed by `b:k` is a clash: the local names
    // agree and so do the namespaces. Attributes without a prefix are passed over, as they belong
    // to no namespace.
    const QString namespaceUri = PrefixNamespace(prefix);
    const auto same = [&](const QString& written) {
        QString otherLocal;
        const QString other = XmlTools::SplitQualifiedName(written, otherLocal);
        // One written name twice is the DOM's and the light node's to settle.
        return !other.isEmpty() && other != prefix && other != QLatin1String("xmlns") && otherLocal == localName
               && PrefixNamespace(other) == namespaceUri;
    };
    if (m_tag == Tag::Prefixed) {
        if (const auto* attributes = m_las->Attributes()) {
            for (const auto& a : *attributes) {
                if (same(a->NodeName()))
                    return true;
            }
        }
        return false;
    }
    const qrx::xml::DomNamedNodeMap attributes = m_element.attributes();
    for (int i = 0, n = attributes.length(); i < n; ++i) {
        if (same(attributes.item(i).nodeName()))
            return true;
    }
    return false;
}

void XhtmlTokenizer::EmitElement()
{
    // Two cases need work at the end of a start tag: a self-closed foreign element leaves the
    // stack again, and a prefixed element is made at last. On an HTML element the slash has no
    // effect, so `<div/>` stays open.
    if (m_tag == Tag::Element && m_foreign && m_selfClosing && !m_open.empty() && m_open.back().node == m_element) {
        // <path ... /> in SVG is complete as written.
        PopTo(int(m_open.size()) - 1);
        return;
    }
    if (m_tag != Tag::Prefixed || !m_las)
        return;
    // The tag name was lowered on reading, but RDF names are case-sensitive, hence the detour
    // through RecaseRdfName. ResolveEndTagName does the same for the end tag, so that both arrive
    // at one name.
    if (m_las->NamespaceUri() == XhtmlTools::RdfNamespace())
        m_las->LetLocalName(XhtmlTools::RecaseRdfName(m_las->LocalName()));
    DomNode element;
    // A prefix without a namespace makes no node; `element` then stays null, just as after a DOM
    // error.
    if (!m_las->NamespaceUri().isEmpty()) {
        try {
            XmlToolsLasFactory factory(m_tools);
            element = m_las->CreateDomNode(factory);
        } catch (const DomError& e) {
            m_tools.RecordDomError(e);
        }
    }
    if (element.isNull()) {
        // Its content goes into the current element.
        m_status = false;
        return;
    }
    AppendToCurrent(element);
    NoteForCleanUp(element.toElement());
    if (m_selfClosing)
        return;
    // The declarations come into scope for the element's content. Their prefixes are also listed
    // on its stack entry, from which PopTo learns which bindings to take back.
    QStringList prefixes;
    if (const auto* attributes = m_las->Attributes()) {
        for (const auto& a : *attributes) {
            if (a->Prefix() == QLatin1String("xmlns")) {
                prefixes.append(a->LocalName());
                m_prefixScopes[a->LocalName()].append(a->NodeValue());
            }
        }
    }
    // Numbered by the finished node's name and not by the lowered tag name, since the end tag is
    // looked up under that form.
    Push(element, NameId(element.nodeName()), {});
    m_open.back().prefixes = prefixes;
}

void XhtmlTokenizer::EndTagNamed(qsizetype start, qsizetype end)
{
    // Closes the nearest open element of this name together with everything opened inside it. With
    // the fragment at 0, "div" at 1, "b" at 2 and "i" at 3, "</b>" finds 2, clears m_status
    // because 2 is not the top, and leaves the first two entries.
    int id = LowerNameId(m_s + start, end - start);
    if (NameOf(id).contains(QLatin1Char(':')))
        id = NameId(ResolveEndTagName(NameOf(id)));
    // Can be cleared for whatever name was read: while a script is open, only an end tag beginning
    // with "</script" gets this far.
    m_inScript = false;
    const int at = NearestOpen(id);
    if (at < 0) {
        m_status = false; // closes nothing
        return;
    }
    if (at != int(m_open.size()) - 1)
        m_status = false; // closes elements opened inside it too
    PopTo(at);
}

XhtmlTokenizer::Space XhtmlTokenizer::ForeignSpaceOf(int lowerName) const
{
    if (!m_open.empty()) {
        // The parent decides: inside "svg" even a "div" becomes an SVG element, while inside
        // "foreignObject" the name itself is looked at again and "div" is XHTML. The names here
        // are in lower case because the stack holds lowered names for foreign elements.
        const Open& parent = m_open.back();
        const QString& parentName = parent.name >= 0 ? NameOf(parent.name) : QString();
        // HTML islands: the engine parses their content as HTML again.
        if (parent.space == Space::Svg && parentName != QLatin1String("foreignobject")
            && parentName != QLatin1String("desc") && parentName != QLatin1String("title"))
            return Space::Svg;
        if (parent.space == Space::MathMl && parentName != QLatin1String("annotation-xml")
            && parentName != QLatin1String("mtext") && parentName != QLatin1String("mi")
            && parentName != QLatin1String("mo") && parentName != QLatin1String("mn")
            && parentName != QLatin1String("ms"))
            return Space::MathMl;
    }
    const QString& name = NameOf(lowerName);
    if (name == QLatin1String("svg"))
        return Space::Svg;
    if (name == QLatin1String("math"))
        return Space::MathMl;
    return Space::Xhtml;
}

QString XhtmlTokenizer::ResolveEndTagName(const QString& name) const
{
    QString localName;
    const QString prefix = XmlTools::SplitQualifiedName(name, localName);
    // The element's own declaration is still in scope at this point, because EndTagNamed resolves
    // the name before it calls PopTo.
    if (prefix.isEmpty() || LookupPrefix(prefix) != XhtmlTools::RdfNamespace())
        return name;
    return prefix + QLatin1Char(':') + XhtmlTools::RecaseRdfName(localName);
}

void XhtmlTokenizer::CloseImpliedElements(int name)
{
    const int top = int(m_open.size()) - 1;
    const NameInfo& info = m_names[size_t(name)];
    if (info.closesParagraph) {
        // A paragraph ends where another paragraph or a heading begins.
        if (top >= 2 && m_open.back().name == m_idP) {
            TrimLineEnds();
            // PopTo takes the size to leave, not a count to remove: `top` entries stay, so just
            // the paragraph goes.
            PopTo(top);
        }
        return;
    }
    if (info.containerCount == 0)
        return;
    int found = -1;
    // The highest position is the innermost container: with "select" at 3 and "optgroup" at 4, a
    // new "option" goes into the "optgroup".
    for (int k = 0; k < info.containerCount; ++k)
        found = std::max(found, NearestOpen(info.containers[k]));
    // With "tr" at 4, "td" at 5 and a nested "table" at 6, a new "td" finds the row at 4, but 6 >
    // 4 hides it. Nothing is closed, and the cell goes into the inner table.
    if (info.stopAtTable && found >= 0 && NearestOpen(m_idTable) > found)
        found = -1;
    if (found == top)
        return;
    // For "<ul><li>a\n<li>b" the list is at 1 and the first item at 2. The second "li" finds 1,
    // "a\n" is cut to "a", and PopTo(2) closes the first item while the list stays open. Without a
    // container the line ends are still cut, but nothing closes.
    TrimLineEnds();
    if (found >= 0)
        PopTo(found + 1);
}

void XhtmlTokenizer::TrimLineEnds()
{
    // Looks at the last child of the current element alone and cuts carriage returns and line
    // feeds from its end. Spaces stay, so "a\n  " is not changed; a text of nothing but line ends
    // becomes empty and is not removed.
    const DomNode last = m_open.back().node.lastChild();
    if (last.isNull() || last.nodeType() != DomNodeType::Text)
        return;
    const QString value = last.nodeValue();
    qsizetype end = value.size();
    while (end > 0 && (value.at(end - 1) == QLatin1Char('\r') || value.at(end - 1) == QLatin1Char('\n')))
        --end;
    if (end < value.size()) {
        DomNode text = last;
        text.setNodeValue(value.left(end));
    }
}

// --- the stack of open elements ---------------------------------------------------------

void XhtmlTokenizer::Push(const DomNode& node, int name, const QStringList& prefixes)
{
    // The position is noted before the entry is added, when m_open.size() is still the index the
    // entry will get. Positions under a name therefore rise, and the last one is the nearest.
    m_openByName[size_t(name)].push_back(int(m_open.size()));
    m_open.push_back({node, name, SpaceOf(node.namespaceURI()), prefixes});
}

void XhtmlTokenizer::PopTo(int size)
{
    // At least one entry stays: the fragment at position 0 has the name -1, which would index
    // outside m_openByName below.
    while (int(m_open.size()) > std::max(size, 1)) {
        Open& open = m_open.back();
        std::vector<int>& named = m_openByName[size_t(open.name)];
        if (!named.empty())
            named.pop_back();
        // Takes back one binding for each prefix listed, which uncovers the binding an outer
        // element gave to the same prefix.
        for (const QString& prefix : open.prefixes) {
            auto scope = m_prefixScopes.find(prefix);
            if (scope != m_prefixScopes.end() && !scope->isEmpty())
                scope->removeLast();
        }
        m_open.pop_back();
    }
}

int XhtmlTokenizer::NearestOpen(int name) const
{
    const std::vector<int>& named = m_openByName[size_t(name)];
    // The last position is the innermost open element of that name; -1 says that none is open.
    return named.empty() ? -1 : named.back();
}

QString XhtmlTokenizer::LookupPrefix(const QString& prefix) const
{
    const auto scope = m_prefixScopes.constFind(prefix);
    // The last binding is the innermost one. An unknown prefix and one whose bindings have all
    // been taken back both give an empty string, which callers read as unbound.
    return scope == m_prefixScopes.constEnd() || scope->isEmpty() ? QString() : scope->last();
}
