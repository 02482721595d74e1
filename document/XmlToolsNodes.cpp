/*
 * Creates nodes, changes trees and writes markup text. New nodes are made in the scratch document,
 * and DOM calls mostly run inside Capture, which turns a refusal into a false result and a stored
 * error; the Try forms write their output only on success. The tree changes build on InsertNode
 * and RemoveChild, and they read a sibling before the node next to it moves, since a moved node no
 * longer leads to its old neighbours. The escaping functions at the end work on strings alone and
 * supply the attribute values for GetStartTag.
 */
#include "document/XmlTools.h"

#include "core/LogCategories.h"
using namespace qrx::xml;

namespace {

bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

// Node types a document accepts as children.
bool AllowedUnderDocument(DomNodeType type)
{
    // Text, CDATA sections and entity references are turned down, as a document cannot hold them
    // beside its root.
    return type == DomNodeType::Element || type == DomNodeType::ProcessingInstruction || type == DomNodeType::Comment;
}

} // namespace

// --- node factories -------------------------------------------------------------

bool XmlTools::CreateCommentNode(const QString& text, DomNode& node)
{
    DomNode created;
    // The node is created into a local first, so a refusal leaves the caller's node as it was; the
    // factories below follow the same pattern.
    if (!Capture([&] { created = m_scratch.createComment(text); }))
        return false;
    node = created;
    return true;
}

bool XmlTools::CreateComment(QString& text, DomNode& node, bool repair)
{
    // The text is tried unchanged first, so a comment the DOM accepts is never altered. Once the
    // repair has run, text holds the repaired wording, even if the second attempt is refused too.
    if (CreateCommentNode(text, node))
        return true;
    if (!repair)
        return false;
    // The DOM refuses "--" and a final "-". Dropping every "--" leaves no
    // "--" behind; a blank after each "-" that ends a line keeps the text from
    // ending in "-".
    QString fixed = text;
    // Pairs go from left to right, so an odd run leaves one hyphen: "a---" becomes "a-", and the
    // loop below then makes it "a- ".
    fixed.replace(QStringLiteral("--"), QString());
    QString out;
    out.reserve(fixed.size() + 4);
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        out += fixed.at(i);
        if (fixed.at(i) == QLatin1Char('-') && (i + 1 == fixed.size() || IsLineBreak(fixed.at(i + 1))))
            out += QLatin1Char(' ');
    }
    text = out;
    return CreateCommentNode(text, node);
}

bool XmlTools::CreateEntityReference(const QString& name, DomNode& node)
{
    DomNode created;
    if (!Capture([&] { created = m_scratch.createEntityReference(name); }))
        return false;
    node = created;
    return true;
}

bool XmlTools::CreateProcessingInstruction(const QString& target, const QString& data, DomNode& node)
{
    DomNode created;
    if (!Capture([&] { created = m_scratch.createProcessingInstruction(target, data); }))
        return false;
    node = created;
    return true;
}

bool XmlTools::CreateCDataSection(const QString& text, DomNode& node)
{
    DomNode created;
    if (!Capture([&] { created = m_scratch.createCDATASection(text); }))
        return false;
    node = created;
    return true;
}

bool XmlTools::CreateTextNode(const QString& text, DomNode& node)
{
    DomNode created;
    if (!Capture([&] { created = m_scratch.createTextNode(text); }))
        return false;
    node = created;
    return true;
}

XmlTools::DomNode XmlTools::CreateDocumentFragment()
{
    return m_scratch.createDocumentFragment();
}

XmlTools::DomElement XmlTools::CreateElement(const QString& name, const QString& namespaceUri, bool inNamespace)
{
    DomElement element;
    // Capture keeps the error and the element stays null when the DOM refuses the name, so callers
    // test the result with isNull.
    Capture([&] {
        if (inNamespace)
            element = m_scratch.createNode(DomNodeType::Element, name, namespaceUri).toElement();
        else
            element = m_scratch.createElement(name);
    });
    return element;
}

bool XmlTools::SetAttribute(DomElement element, const QString& name, const QString& value)
{
    return Capture([&] { element.setAttribute(name, value); });
}

// --- XML declaration --------------------------------------------------------------

QString XmlTools::XmlDeclarationData(const QString& version, const QString& encoding, const QString& standalone)
{
    // XML fixes the order version, encoding, standalone. An empty version becomes "1.0" because
    // the version is mandatory, while the other two are left out when empty. The values go in as
    // given, so they must not contain a double quote.
    QString data =
        QStringLiteral("version=\"") + (version.isEmpty() ? QStringLiteral("1.0") : version) + QLatin1Char('"');
    if (!encoding.isEmpty())
        data += QStringLiteral(" encoding=\"") + encoding + QLatin1Char('"');
    if (!standalone.isEmpty())
        data += QStringLiteral(" standalone=\"") + standalone + QLatin1Char('"');
    return data;
}

QString XmlTools::XmlDeclarationText(const QString& version, const QString& encoding, const QString& standalone)
{
    return QStringLiteral("<?xml ") + XmlDeclarationData(version, encoding, standalone) + QStringLiteral("?>");
}

bool XmlTools::CreateXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone,
                                    DomNode& node)
{
    return CreateProcessingInstruction(QStringLiteral("xml"), XmlDeclarationData(version, encoding, standalone), node);
}

XmlTools::DomNode XmlTools::GetXmlDeclaration(const DomDocument& document)
{
    if (document.isNull())
        return DomNode();
    // Only the first child is looked at, because XML allows the declaration nowhere but at the
    // very start.
    DomNode first = document.firstChild();
    if (first && first.nodeType() == DomNodeType::ProcessingInstruction && first.nodeName() == QLatin1String("xml"))
        return first;
    return DomNode();
}

XmlTools::DomElement XmlTools::ParseXmlDeclaration(const DomDocument& document)
{
    const DomNode declaration = GetXmlDeclaration(document);
    if (!declaration)
        return DomElement();
    // The declaration's data has the form of attributes, so it is made into one, empty element and
    // the parser does the splitting: version="1.0" becomes <a version="1.0"/>. This replaces the
    // content of the scratch document.
    if (!m_scratch.loadXML(QStringLiteral("<a ") + declaration.nodeValue() + QStringLiteral("/>")))
        return DomElement();
    // The clone must be taken before the reset, which discards the document the element was parsed
    // into. Its attributes come along even though the children are not copied.
    DomElement result = m_scratch.documentElement().cloneNode(false).toElement();
    ResetScratchDocument();
    return result;
}

QString XmlTools::GetDeclaredEncoding(const DomDocument& document)
{
    const DomElement parsed = ParseXmlDeclaration(document);
    // An empty string stands both for a missing declaration and for one that names no encoding.
    return parsed ? parsed.getAttribute(QStringLiteral("encoding")) : QString();
}

bool XmlTools::SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone,
                                 DomDocument& document, DomNode& newDeclaration, bool& hadOld, DomNode& oldDeclaration)
{
    if (document.isNull())
        return false;
    // Without an old declaration the new one goes in front of the first child; in an empty
    // document this is null and the insertion appends.
    DomNode insertionPoint = document.firstChild();
    const DomNode current = GetXmlDeclaration(document);
    DomNode created;
    // The new node is made before the old one is taken out, so a refused value leaves the document
    // untouched.
    if (!CreateXmlDeclaration(version, encoding, standalone, created))
        return false;
    if (!current) {
        hadOld = false;
        oldDeclaration = DomNode();
    } else {
        hadOld = true;
        // The neighbour is read while the old declaration is still in the tree; after the removal
        // it would have no next sibling.
        insertionPoint = current.nextSibling();
        DomNode removed;
        if (!TryRemoveChild(document, current, removed))
            return false;
        // Handed back so that the caller can restore it, also when the insertion below fails.
        oldDeclaration = removed;
    }
    DomNode inserted = InsertNode(document, created, insertionPoint);
    newDeclaration = inserted;
    return !inserted.isNull();
}

// --- tree changes ------------------------------------------------------------------

XmlTools::DomNode XmlTools::InsertNodeOnce(DomNode parent, const DomNode& newNode, const DomNode& reference)
{
    DomNode inserted;
    Capture([&] {
        // Thrown inside Capture, so a missing parent is recorded in the same way as a refusal by
        // the DOM itself.
        if (parent.isNull())
            throw DomError(ErrorInvalidArg, QStringLiteral("The parent node is missing."));
        inserted = parent.insertBefore(newNode, reference);
    });
    return inserted;
}

XmlTools::DomNode XmlTools::InsertNode(DomNode parent, const DomNode& newNode, const DomNode& reference)
{
    DomNode inserted = InsertNodeOnce(parent, newNode, reference);
    // One more attempt, and only for the general failure code that the first one stored; any other
    // error is final.
    if (inserted.isNull() && m_errorNumber == ErrorFail)
        inserted = InsertNodeOnce(parent, newNode, reference);
    return inserted;
}

bool XmlTools::TryInsertNode(DomNode parent, const DomNode& newNode, const DomNode& reference, DomNode& inserted)
{
    DomNode result = InsertNode(parent, newNode, reference);
    if (result.isNull())
        return false;
    inserted = result;
    return true;
}

XmlTools::DomNode XmlTools::RemoveChild(DomNode parent, const DomNode& child)
{
    DomNode removed;
    Capture([&] {
        if (parent.isNull())
            throw DomError(ErrorInvalidArg, QStringLiteral("The parent node is missing."));
        removed = parent.removeChild(child);
    });
    return removed;
}

bool XmlTools::TryRemoveChild(DomNode parent, const DomNode& child, DomNode& removed)
{
    DomNode result = RemoveChild(parent, child);
    if (result.isNull())
        return false;
    removed = result;
    return true;
}

XmlTools::DomNode XmlTools::AppendChild(DomNode parent, const DomNode& child)
{
    DomNode appended;
    Capture([&] {
        if (parent.isNull())
            throw DomError(ErrorInvalidArg, QStringLiteral("The parent node is missing."));
        appended = parent.appendChild(child);
    });
    return appended;
}

void XmlTools::AppendChildren(const DomNode& source, DomNode target, bool clone)
{
    if (source.isNull())
        return;
    DomNode child = source.firstChild();
    while (child) {
        // Appending the child itself moves it out of source, after which its next sibling would be
        // one in target. With clone set, source stays whole.
        const DomNode next = child.nextSibling();
        AppendChild(target, clone ? child.cloneNode(true) : child);
        child = next;
    }
}

bool XmlTools::AppendTextNode(DomNode node, const QString& text)
{
    DomNode textNode;
    if (!CreateTextNode(text, textNode))
        return false;
    node.appendChild(textNode);
    return true;
}

void XmlTools::RemoveElementChildrenExcept(DomNode node, const DomNode& keep)
{
    if (node.isNull())
        return;
    // Only direct child elements go; text, comments and other nodes stay. A null keep removes
    // every child element.
    DomNode child = node.firstChild();
    while (child) {
        const DomNode next = child.nextSibling();
        if (child.nodeType() == DomNodeType::Element && child != keep)
            node.removeChild(child);
        child = next;
    }
}

bool XmlTools::UnwrapElement(DomNode& element, DomNode& next)
{
    if (element.isNull())
        return false;
    // Replaces the element by its own children. On success element is the detached node and next
    // is where a walk over the tree can go on.
    DomNode parent = element.parentNode();
    if (parent.isNull()) {
        CaptureError(ErrorFail, QStringLiteral("The element has no parent."));
        return false;
    }
    // Checked before anything moves: a root that holds text directly, even just blanks between its
    // children, cannot be unwrapped into the document.
    if (parent.nodeType() == DomNodeType::Document && element.nodeType() == DomNodeType::Element) {
        for (DomNode c = element.firstChild(); c; c = c.nextSibling()) {
            if (!AllowedUnderDocument(c.nodeType()))
                return false;
        }
    }
    const DomNode insertionPoint = element.nextSibling();
    const bool hadChildren = element.hasChildNodes();
    // Under an element the children move out in front of it before it goes,
    // so each move is between neighbours and costs the same however deep the
    // tree is. A document takes an element child only once its root is gone.
    const bool childrenFirst = parent.nodeType() != DomNodeType::Document;
    // Under an element, <e>a b</e>c first becomes a b <e/> c, and then e is removed. Under a
    // document e goes first, and its children are inserted in front of c, or at the end if nothing
    // follows.
    const DomNode target = childrenFirst ? element : insertionPoint;
    DomNode removed;
    if (!childrenFirst) {
        if (!TryRemoveChild(parent, element, removed))
            return false;
        element = removed;
    }

    DomNode firstMoved;
    // Puts the moved children back, and the element where it stood; the last
    // result keeps the error that made it necessary.
    auto putBack = [&] {
        try {
            // The moved nodes stand in a row from firstMoved up to target. If a and b have moved
            // out and c is refused, before is c, and inserting a and then b in front of it
            // restores a, b, c.
            if (firstMoved) {
                const DomNode before = element.firstChild();
                DomNode moved = firstMoved;
                while (moved && moved != target) {
                    const DomNode after = moved.nextSibling();
                    element.insertBefore(moved, before);
                    moved = after;
                }
            }
            // The element returns only after its children are back inside, because a document has
            // room for one root element.
            if (!childrenFirst)
                parent.insertBefore(element, insertionPoint);
        } catch (const DomError& e) {
            qCWarning(lcDocument) << "could not put back moved children:" << e.description();
        }
    };
    // InsertNode moves the child out, so the first child is a new one each time and the loop ends
    // when the element is empty. The fixed target keeps the order: a goes before it, then b
    // between a and it.
    while (DomNode child = element.firstChild()) {
        DomNode inserted = InsertNode(parent, child, target);
        if (inserted.isNull()) {
            putBack();
            return false;
        }
        if (!firstMoved)
            firstMoved = inserted;
    }
    if (childrenFirst) {
        if (!TryRemoveChild(parent, element, removed)) {
            putBack();
            return false;
        }
        element = removed;
    }
    // An element without children leaves nothing behind, so the walk continues with whatever
    // followed it, which may be null.
    next = hadChildren ? firstMoved : insertionPoint;
    return true;
}

bool XmlTools::ExpandEntityReferences(const DomDocument& document,
                                      const std::function<bool(qint64 done, qint64 total)>& progress)
{
    // Nothing to expand counts as success; false is kept for a cancel by progress.
    if (document.isNull())
        return true;
    return ExpandEntityReferencesIn(document, progress);
}

bool XmlTools::ExpandEntityReferencesIn(DomNode top, const std::function<bool(qint64 done, qint64 total)>& progress)
{
    constexpr int kNodesPerReport = 4096;
    // A work list instead of recursion: documents may nest deeper than the
    // stack allows. Each element only changes its own children, so the order
    // they are visited in does not matter.
    std::vector<DomNode> work{top};
    // The top's children (the root element's in a document) wait at the
    // bottom of the list: those still below the list's end are the ones left.
    // The reports start once they are all there.
    const DomNode outer = top.nodeType() == DomNodeType::Document ? DomNode(top.toDocument().documentElement()) : top;
    // -1 means that the outer element's children are not on the list yet, and no report is made
    // until they are.
    qint64 outerCount = -1;
    int sinceReport = 0;
    while (!work.empty()) {
        const DomNode node = work.back();
        work.pop_back();
        DomNode child = node.firstChild();
        while (child) {
            // Read before the child may be removed. It is also the insertion point for the
            // replacement, so the new nodes land where the reference stood and this loop does not
            // visit them.
            const DomNode after = child.nextSibling();
            if (child.nodeType() == DomNodeType::Element && child.hasChildNodes()) {
                // Elements without children are not queued, as there is nothing in them to
                // replace; they are missing from the count of outer children too.
                work.push_back(child);
            } else if (child.nodeType() == DomNodeType::EntityReference && child.hasChildNodes()) {
                const DomNode removed = RemoveChild(node, child);
                if (removed) {
                    // Clones go in, so removed keeps its own children and nextSibling can step
                    // from one to the next. A reference without children never gets here and stays
                    // in the tree.
                    for (DomNode part = removed.firstChild(); part; part = part.nextSibling()) {
                        DomNode inserted;
                        if (!TryInsertNode(node, part.cloneNode(true), after, inserted))
                            break;
                    }
                }
            }
            child = after;
            if (progress && outerCount >= 0 && ++sinceReport == kNodesPerReport) {
                sinceReport = 0;
                // The list is last in, first out, so the outer children go from its end. With 10
                // of them and 4 entries left, 6 are done; a list grown past 10 by deeper elements
                // counts as 0 done. A false answer stops the work, and replacements already made
                // remain.
                if (!progress(outerCount - std::min(qint64(work.size()), outerCount), outerCount))
                    return false;
            }
        }
        // The outer element has just been taken off and its children pushed, so the list's size is
        // their number.
        if (outerCount < 0 && node == outer)
            outerCount = qint64(work.size());
    }
    return true;
}

void XmlTools::CopyAttributes(const DomElement& source, DomElement target, bool includeUnspecified, bool skipOwnPrefix,
                              bool overwrite)
{
    const QString ownPrefix = target.prefix();
    const DomNamedNodeMap attributes = source.attributes();
    const int count = attributes.length();
    for (int i = 0; i < count; ++i) {
        const DomNode attr = attributes.item(i);
        if (!attr.specified() && !includeUnspecified)
            continue;
        // Leaves out the declaration of the target's own prefix: for a target p:x, xmlns:p is
        // skipped, so it cannot bind the target's name to another URI.
        if (skipOwnPrefix && attr.prefix() == QLatin1String("xmlns") && attr.baseName() == ownPrefix)
            continue;
        // Compared by written name, so without overwrite a value the target already has wins over
        // the one from source.
        if (!overwrite && target.getAttributeNode(attr.nodeName()))
            continue;
        // A clone is needed because an attribute node can belong to only one element at a time.
        target.setAttributeNode(attr.cloneNode(true).toAttribute());
    }
}

int XmlTools::CountSpecifiedAttributes(const DomElement& element)
{
    return element.isNull() ? 0 : CountSpecifiedInMap(element.attributes());
}

int XmlTools::CountSpecifiedInMap(const DomNamedNodeMap& map)
{
    int specified = 0;
    const int count = map.length();
    for (int i = 0; i < count; ++i) {
        // Attributes supplied by DTD defaults are not counted, so the result can be smaller than
        // the map's length.
        if (map.item(i).specified())
            ++specified;
    }
    return specified;
}

QString XmlTools::JoinQualifiedName(const QString& prefix, const QString& localName, bool& both)
{
    // The colon is written only between two non-empty parts: "p" and "a" give "p:a" and set both,
    // while "p" with an empty local name gives just "p".
    both = false;
    if (localName.isEmpty())
        return prefix;
    if (prefix.isEmpty())
        return localName;
    both = true;
    return prefix + QLatin1Char(':') + localName;
}

// --- escaping and start tags ------------------------------------------------------

// One pass over the text, with the effect of the replacements made in turn:
// markup characters, the quote, the named characters, then every other
// character from U+0080 up (none of the earlier ones makes such a character).
QString XmlTools::EscapeText(const QString& text, bool quote, bool hexadecimal, bool basic, bool named, int apostrophe)
{
    // XML itself predefines none of these names, so a document that uses them needs a DTD that
    // declares them.
    static const struct
    {
        char16_t ch;
        const char* ref;
    } kNamed[] = {
        {0x00A0, "&nbsp;"},  {0x00A9, "&copy;"},  {0x00AE, "&reg;"},   {0x2122, "&trade;"}, {0x00A1, "&iexcl;"},
        {0x00A2, "&cent;"},  {0x00A3, "&pound;"}, {0x00A5, "&yen;"},   {0x2013, "&ndash;"}, {0x2014, "&mdash;"},
        {0x2018, "&lsquo;"}, {0x2019, "&rsquo;"}, {0x201C, "&ldquo;"}, {0x201D, "&rdquo;"}, {0x20AC, "&euro;"},
    };
    // Only the quote that will delimit the value is replaced; the other kind can stand in it as it
    // is.
    const char16_t quoteChar = apostrophe != 0 ? u'\'' : u'"';
    const char* quoteRef = apostrophe != 0 ? "&apos;" : "&quot;";
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    QString out;
    // run marks the start of the stretch not yet copied. A replacement first copies the text up to
    // the character and then moves run past it, so plain stretches are appended in one piece.
    qsizetype run = 0;
    auto flush = [&](qsizetype i) {
        if (out.isNull())
            out.reserve(n + 16);
        out.append(p + run, i - run);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        const char* ref = nullptr;
        // ASCII is settled completely in this branch; it never gets a named or numeric reference
        // from the steps below.
        if (c < 0x80) {
            if (basic && (c == '&' || c == '<' || c == '>'))
                ref = c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
            else if (quote && c == quoteChar)
                ref = quoteRef;
            else
                continue;
            flush(i);
            out.append(QLatin1String(ref));
            run = i + 1;
            continue;
        }
        // Names go before numbers: with both options on, U+00A9 becomes &copy;, while U+00E9 is
        // not in the table and becomes &#xE9;. With named alone, U+00E9 stays as it is.
        if (named) {
            for (const auto& entry : kNamed) {
                if (entry.ch == c) {
                    ref = entry.ref;
                    break;
                }
            }
        }
        if (ref) {
            flush(i);
            out.append(QLatin1String(ref));
            run = i + 1;
        } else if (hexadecimal) {
            // Must come before the step onto the low surrogate below, or the high one would be
            // copied along with the plain text.
            flush(i);
            char32_t code = c;
            // A surrogate pair is one character and gets one reference.
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
                code = QChar::surrogateToUcs4(c, p[++i].unicode());
            out.append(QLatin1String("&#x"));
            out.append(QString::number(code, 16).toUpper());
            out.append(QLatin1Char(';'));
            // For the pair D83D DE00 the code is 1F600 and i already stands on the second unit, so
            // the next stretch starts behind both.
            run = i + 1;
        }
    }
    // A replacement leaves run at 1 or more, so 0 means that nothing was replaced and the text can
    // be returned without building a copy.
    if (run == 0)
        return text;
    out.append(p + run, n - run);
    return out;
}

QString XmlTools::EscapeNonAscii(const QString& text)
{
    // Only characters from U+0080 up are changed; markup characters and quotes pass through, so
    // this can be applied to text that is already markup.
    return EscapeText(text, false, true, false, false, 0);
}

QString XmlTools::GetStartTag(const DomElement& element, bool emptyElement, bool hexadecimal, bool named,
                              int apostrophe)
{
    QString tag = QLatin1Char('<') + element.nodeName();
    // With no option set, the DOM's own text of the attribute is used, quotes and escaping
    // included. Any option means building name, quote and escaped value here.
    const bool own = apostrophe == 0 && !hexadecimal && !named;
    const QChar quote = apostrophe != 0 ? QLatin1Char('\'') : QLatin1Char('"');
    const DomNamedNodeMap attributes = element.attributes();
    const int count = attributes.length();
    for (int i = 0; i < count; ++i) {
        const DomNode attr = attributes.item(i);
        // Defaults from the DTD are not written, as they are not part of the element's own markup.
        if (!attr.specified())
            continue;
        tag += QLatin1Char(' ');
        if (own)
            tag += attr.xml();
        else
            tag += attr.nodeName() + QLatin1Char('=') + quote
                   + EscapeText(attr.nodeValue(), true, hexadecimal, true, named, apostrophe) + quote;
    }
    tag += emptyElement ? QStringLiteral(" />") : QStringLiteral(">");
    return tag;
}
