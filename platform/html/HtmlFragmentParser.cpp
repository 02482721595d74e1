/*
 * Builds element and text nodes from markup in a single pass and appends them below a given root.
 * Text gathers in a buffer that is flushed, with entities decoded, before each tag or comment and
 * at the end. A stack of open elements decides where new nodes go: start tags push, end tags cut
 * it back. Malformed markup is not reported; each odd case is skipped or kept as text.
 */
#include "platform/html/HtmlFragmentParser.h"

#include "platform/html/HtmlDocument.h"

#include <QList>

namespace qrx::html::HtmlFragmentParser {
namespace {

// Expects the tag in capitals, as tagName() gives it. These elements have no content, so they are
// not left open.
bool isVoid(const QString& tag)
{
    static const char* const voids[] = {"AREA",  "BASE", "BR",   "COL",   "EMBED",  "HR",    "IMG",
                                        "INPUT", "LINK", "META", "PARAM", "SOURCE", "TRACK", "WBR"};
    for (const char* v : voids)
        if (tag == QLatin1String(v))
            return true;
    return false;
}

bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('>') && c != QLatin1Char('/') && c != QLatin1Char('=')
           && c != QLatin1Char('<');
}

} // namespace

QString decodeEntities(const QString& s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i];
            continue;
        }
        const int semi = s.indexOf(QLatin1Char(';'), i + 1);
        // Without a semicolon within 10 characters the ampersand is plain text, which also keeps a
        // distant semicolon from being taken for its end.
        if (semi < 0 || semi - i > 10) {
            out += s[i];
            continue;
        }
        const QString name = s.mid(i + 1, semi - i - 1);
        char32_t cp = 0;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            cp = (name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X')))
                     ? name.mid(2).toUInt(&ok, 16)
                     : name.mid(1).toUInt(&ok, 10);
            // "&#65;" and "&#x41;" both give 'A'. Unreadable numbers, zero, surrogates and values
            // beyond Unicode become the replacement character U+FFFD.
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
        } else if (name == QLatin1String("amp")) {
            cp = '&';
        } else if (name == QLatin1String("lt")) {
            cp = '<';
        } else if (name == QLatin1String("gt")) {
            cp = '>';
        } else if (name == QLatin1String("quot")) {
            cp = '"';
        } else if (name == QLatin1String("apos")) {
            cp = '\'';
        } else if (name == QLatin1String("nbsp")) {
            cp = 0xA0;
        } else {
            // Only the ampersand is written here; the following turns copy the rest, so an unknown
            // entity comes through unchanged.
            out += s[i];
            continue;
        }
        out += QString::fromUcs4(&cp, 1);
        // Continues after the semicolon, so decoded text is not decoded again: "&amp;lt;" gives
        // "&lt;", not "<".
        i = semi;
    }
    return out;
}

void parseInto(HtmlElement* root, const QString& m)
{
    HtmlDocument* doc = root ? root->ownerDocument() : nullptr;
    if (!doc)
        return;
    // The last entry receives new nodes. The root stays at index 0 throughout, so there is always
    // a parent.
    QList<HtmlElement*> open{root};
    QString text;
    auto flushText = [&] {
        if (!text.isEmpty())
            open.last()->appendChild(doc->createTextNode(decodeEntities(text)));
        text.clear();
    };
    const int n = m.size();
    int i = 0;
    while (i < n) {
        const QChar c = m[i];
        // A '<' as the very last character cannot start a tag and is kept as text.
        if (c != QLatin1Char('<') || i + 1 >= n) {
            text += c;
            ++i;
            continue;
        }
        const QChar next = m[i + 1];
        if (m.mid(i, 4) == QLatin1String("<!--")) {
            flushText();
            const int end = m.indexOf(QLatin1String("-->"), i + 4);
            // An unterminated comment swallows the rest of the markup.
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (next == QLatin1Char('/')) {
            flushText();
            int j = i + 2;
            while (j < n && isNameChar(m[j]))
                ++j;
            const QString tag = m.mid(i + 2, j - i - 2).toUpper();
            const int gt = m.indexOf(QLatin1Char('>'), j);
            i = gt < 0 ? n : gt + 1;
            // Close up to the matching open element; a stray end tag is ignored.
            for (int k = open.size() - 1; k > 0; --k) {
                if (open[k]->tagName() == tag) {
                    // Also closes what is still open inside: with root, DIV and B open, "</div>"
                    // leaves just the root. The loop stops above index 0, so a tag matching the
                    // root cannot close it.
                    open.resize(k);
                    break;
                }
            }
            continue;
        }
        // In "a < b" no letter follows the '<', so it stays text.
        if (!next.isLetter()) {
            text += c;
            ++i;
            continue;
        }
        flushText();
        int j = i + 1;
        while (j < n && isNameChar(m[j]))
            ++j;
        HtmlRef<HtmlElement> el = doc->createElement(m.mid(i + 1, j - i - 1));
        QList<QPair<QString, QString>> attrs;
        bool selfClosing = false;
        while (j < n) {
            while (j < n && m[j].isSpace())
                ++j;
            if (j >= n)
                break;
            if (m[j] == QLatin1Char('>')) {
                ++j;
                break;
            }
            if (m[j] == QLatin1Char('/')) {
                if (j + 1 < n && m[j + 1] == QLatin1Char('>')) {
                    selfClosing = true;
                    j += 2;
                    break;
                }
                ++j;
                continue;
            }
            int k = j;
            while (k < n && isNameChar(m[k]))
                ++k;
            // A character that cannot begin a name, such as a stray '=', is stepped over; without
            // this the loop would never advance.
            if (k == j) {
                ++j;
                continue;
            }
            const QString name = m.mid(j, k - j).toLower();
            j = k;
            // Spaces around '=' are allowed. Without a '=' the attribute is kept with an empty
            // value.
            while (j < n && m[j].isSpace())
                ++j;
            QString value;
            if (j < n && m[j] == QLatin1Char('=')) {
                ++j;
                while (j < n && m[j].isSpace())
                    ++j;
                if (j < n && (m[j] == QLatin1Char('"') || m[j] == QLatin1Char('\''))) {
                    const QChar q = m[j];
                    const int end = m.indexOf(q, j + 1);
                    // A missing closing quote makes the value run to the end of the markup.
                    const int stop = end < 0 ? n : end;
                    value = m.mid(j + 1, stop - j - 1);
                    j = end < 0 ? n : end + 1;
                } else {
                    int e = j;
                    while (e < n && !m[e].isSpace() && m[e] != QLatin1Char('>'))
                        ++e;
                    // "a=b/>": the slash closes the tag, it is not part of the value.
                    if (e > j && m[e - 1] == QLatin1Char('/') && e < n && m[e] == QLatin1Char('>'))
                        --e;
                    value = m.mid(j, e - j);
                    j = e;
                }
            }
            bool seen = false;
            for (const auto& a : attrs)
                seen = seen || a.first == name;
            if (!seen) // the first of duplicate attributes wins
                attrs.append({name, decodeEntities(value)});
        }
        i = j;
        // Without an element the tag and its attributes are dropped, and its content goes to the
        // element already open.
        if (!el)
            continue;
        // The type first: checked and value depend on it.
        for (const auto& a : attrs)
            if (a.first == QLatin1String("type"))
                el->setAttribute(a.first, a.second);
        for (const auto& a : attrs)
            if (a.first != QLatin1String("type"))
                el->setAttribute(a.first, a.second);
        // Appended after its attributes are set, so those changes happen while the element is
        // still outside the page. The parent then holds it, which the plain pointer in the stack
        // relies on.
        open.last()->appendChild(HtmlRef<HtmlNode>(el.get()));
        if (!selfClosing && !isVoid(el->tagName()))
            open.append(el.get());
    }
    // Text after the last tag is still in the buffer. Elements left open need no closing, as they
    // are already in the tree.
    flushText();
}

} // namespace qrx::html::HtmlFragmentParser
