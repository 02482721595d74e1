// The conversion of a shown page into an XHTML document.
#include "browser/xhtml/XhtmlTools.h"

#include "browser/xhtml/WalkDescendants.h"
#include "browser/xhtml/XhtmlTokenizer.h"
#include "core/Manager.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/regex/VbRegExp.h"

#include <algorithm>

using namespace qrx::xml;

namespace {

// MakeResultDocument picks one pair, Transitional or Frameset, by m_holdsFrameset. The public and
// the system identifier must be switched together, or the doctype would name two different DTDs.
const QString kTransitional = QStringLiteral("-//W3C//DTD XHTML 1.0 Transitional//EN");
const QString kFrameset = QStringLiteral("-//W3C//DTD XHTML 1.0 Frameset//EN");
// The published addresses of the two DTDs: a converted file names no folder of this machine,
// and the entity catalog still finds the local copies by the public identifiers.
const QString kTransitionalSystemId = QStringLiteral("http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd");
const QString kFramesetSystemId = QStringLiteral("http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd");

// The attributes that hold addresses, per element, in the order they are made absolute.
const QHash<QString, QStringList>& UrlAttributes()
{
    // Built once, on the first call. CleanUpElement looks it up with the node name, so keys must
    // be lower case, and a prefixed name finds no entry. It is returned by reference so that
    // constFind and constEnd work on the same table.
    static const QHash<QString, QStringList> table = [] {
        const QStringList href = {QStringLiteral("href")};
        const QStringList cite = {QStringLiteral("cite")};
        const QStringList frame = {QStringLiteral("src"), QStringLiteral("longdesc")};
        return QHash<QString, QStringList>{
            {QStringLiteral("a"), href},
            {QStringLiteral("area"), href},
            {QStringLiteral("link"), href},
            {QStringLiteral("img"), {QStringLiteral("src"), QStringLiteral("usemap"), QStringLiteral("longdesc")}},
            {QStringLiteral("script"), {QStringLiteral("src")}},
            {QStringLiteral("input"), {QStringLiteral("src"), QStringLiteral("usemap")}},
            {QStringLiteral("frame"), frame},
            {QStringLiteral("iframe"), frame},
            {QStringLiteral("form"), {QStringLiteral("action")}},
            {QStringLiteral("body"), {QStringLiteral("background")}},
            {QStringLiteral("blockquote"), cite},
            {QStringLiteral("q"), cite},
            {QStringLiteral("del"), cite},
            {QStringLiteral("ins"), cite},
            {QStringLiteral("object"), {QStringLiteral("codebase"), QStringLiteral("usemap")}},
        };
    }();
    return table;
}

// A null node, or one without element children, gives a null element, so callers test the result
// with isNull.
DomElement FirstChildElement(const DomNode& node)
{
    for (DomNode c = node.isNull() ? DomNode() : node.firstChild(); c; c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::Element)
            return c.toElement();
    }
    return DomElement();
}

} // namespace

const QString& XhtmlTools::XhtmlNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/1999/xhtml");
    return ns;
}

const QString& XhtmlTools::RdfNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    return ns;
}

XhtmlTools::XhtmlTools() = default;

XhtmlTools::XhtmlTools(XmlTools& tools)
    : m_ownTools(&tools)
{ }

// The tools given to the constructor are kept by address and must outlive this object; without
// them the shared ones of DocumentGlobals are looked up at each call.
XmlTools& XhtmlTools::Tools() const
{
    return m_ownTools ? *m_ownTools : DocumentGlobals::Tools();
}

// --- conversion ------------------------------------------------------------------------

bool XhtmlTools::ConvertPage(const PageConversionInput& page)
{
    // The order matters. Reading sets the status and fills the clean-up list, cleaning up uses
    // that list and settles m_holdsFrameset, and the result document takes its doctype from that
    // flag.
    return MakeResultDocument(CleanUpPage(ReadPage(page)));
}

XhtmlTools::DomNode XhtmlTools::ReadPage(const PageConversionInput& page)
{
    // State left by an earlier page is dropped here. Setting m_cleanUpListed makes TokenizeElement
    // fill the list, and tells CleanUpElements that the list covers the page.
    m_conversionStatus = true;
    m_cleanUpList.clear();
    m_cleanUpListed = true;
    DomNode fragment = Tools().CreateDocumentFragment();
    ConvertTopNodes(page, fragment);
    return fragment;
}

XhtmlTools::DomNode XhtmlTools::CleanUpPage(const DomNode& fragment)
{
    // Wrapping comes first because SetCharsetMeta looks for a head only among the children of the
    // fragment's first element.
    const DomNode wrapped = WrapAndCleanFragment(fragment);
    SetCharsetMeta(wrapped, m_encoding);
    return wrapped;
}

bool XhtmlTools::MakeResultDocument(const DomNode& fragment)
{
    // The clean-up has looked at every element that stays, or at every one of that name.
    const QString publicId = m_holdsFrameset ? kFrameset : kTransitional;
    const QString systemId = m_holdsFrameset ? kFramesetSystemId : kTransitionalSystemId;
    // The document is built without reading its DTD: nothing is fetched while converting.
    m_resultDocument = Tools().CreateDocumentWithDoctype(QString(), m_encoding, QString(), QStringLiteral("html"), true,
                                                         publicId, systemId, XhtmlNamespace());
    // Without a document there is nothing to merge into, so the conversion ends as failed.
    if (m_resultDocument.isNull()) {
        m_conversionStatus = false;
        return false;
    }
    // A DOM error in the merge is recorded and becomes a false status instead of reaching the
    // caller.
    try {
        Tools().MergeDocument(fragment, m_resultDocument, false, false);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        m_conversionStatus = false;
    }
    // The status can also be false from the tokenizer, which clears it for badly nested markup. A
    // false result therefore does not mean that m_resultDocument is null.
    return m_conversionStatus;
}

// Nodes are appended in page order. One that cannot be turned into a DOM node is passed over, and
// the rest still follow.
void XhtmlTools::ConvertTopNodes(const PageConversionInput& page, DomNode fragment)
{
    for (const PageConversionNode& node : page) {
        switch (node.kind) {
        case PageConversionNode::Kind::Comment:
            // The page's own doctype is dropped, since MakeResultDocument writes a new one. The
            // test is case-sensitive, but a lower-case "<!doctype" is dropped too, as it matches
            // neither of the two branches below.
            if (node.text.startsWith(QLatin1String("<!DOCTYPE")))
                break;
            if (node.text.startsWith(QLatin1String("<!--")))
                AppendCommentText(node.text, fragment);
            else if (node.text.startsWith(QLatin1String("<?")))
                AppendPiText(node.text, fragment);
            break;
        case PageConversionNode::Kind::Element: {
            // Nodes named "/x" stand for end tags that closed nothing.
            const QString name = node.name.toLower();
            // The empty test must come first, because at(0) needs a character. A node named "/div"
            // stops at the slash test; a name such as "!x" fails IsNameChar.
            if (!name.isEmpty() && name.at(0) != QLatin1Char('/') && IsNameChar(name.at(0).unicode()))
                TokenizeElement(node.text, fragment);
            break;
        }
        case PageConversionNode::Kind::Text: {
            DomNode text;
            if (Tools().CreateTextNode(XhtmlTokenizer::XmlSafe(node.text), text))
                Tools().AppendChild(fragment, text);
            break;
        }
        case PageConversionNode::Kind::ProcessingInstruction: {
            DomNode pi;
            if (Tools().CreateProcessingInstruction(node.name, node.text, pi))
                Tools().AppendChild(fragment, pi);
            break;
        }
        }
    }
}

void XhtmlTools::AppendCommentText(const QString& text, DomNode parent)
{
    // The content between "<!--" and "-->"; a text too short to hold both has
    // no content.
    QString content;
    // The 7 is four characters for the opening mark and three for the closing one. "<!--a-->" has
    // 8 characters, so mid(4, 1) gives "a". "<!--->" has only 6, and its marks would share dashes.
    // When the test fails, an empty comment is still appended.
    if (text.size() >= 7 && text.endsWith(QLatin1String("-->")))
        content = text.mid(4, text.size() - 7);
    content = XhtmlTokenizer::XmlSafe(content);
    DomNode comment;
    if (Tools().CreateComment(content, comment, true))
        Tools().AppendChild(parent, comment);
}

// Splits the text into target and data. "<?php echo?>" has 12 characters, so the body is the 8
// characters "php echo", the target "php" and the data "echo".
void XhtmlTools::AppendPiText(const QString& text, DomNode parent)
{
    // Four characters are the least that hold both marks; in "<?>" they would share the question
    // mark.
    if (text.size() < 4 || !text.endsWith(QLatin1String("?>")))
        return;
    const QString body = text.mid(2, text.size() - 4);
    VbRegExp targetPattern(QStringLiteral("^(\\S+)"));
    const VbMatchCollection matches = targetPattern.Execute(body);
    // An empty body, or one that starts with white space, has no target and adds nothing.
    if (matches.isEmpty())
        return;
    const QString target = matches.first().Value;
    // The target and the one separator after it are skipped.
    const QString data = body.mid(target.size() + 1);
    DomNode pi;
    if (Tools().CreateProcessingInstruction(target, XhtmlTokenizer::XmlSafe(data), pi))
        Tools().AppendChild(parent, pi);
}

// Each top element gets its own tokenizer, but all of them write to the same status and the same
// list. One badly nested element thus marks the whole page, and the list keeps page order.
void XhtmlTools::TokenizeElement(const QString& outerHtml, const DomNode& parent)
{
    XhtmlTokenizer tokenizer(Tools(), m_conversionStatus);
    if (m_cleanUpListed)
        tokenizer.ListCleanUpElements(&m_cleanUpList);
    tokenizer.Run(outerHtml, parent);
}

bool XhtmlTools::IsNameChar(int code)
{
    // The range from '0' to ':' takes in the ten digits and the colon, which directly follows '9'
    // in ASCII. Letters outside ASCII are not accepted.
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= ':') || code == '.'
           || code == '-' || code == '_';
}

bool XhtmlTools::IsSpaceChar(int code)
{
    // Tab, line feed, carriage return and space, the four characters XML counts as white space.
    return code == 9 || code == 10 || code == 13 || code == 32;
}

// RDF names are case-sensitive, so these five get their capitals back from the lower-case form.
// The comparison is exact, and other names come back unchanged.
QString XhtmlTools::RecaseRdfName(const QString& name)
{
    if (name == QLatin1String("rdf"))
        return QStringLiteral("RDF");
    if (name == QLatin1String("description"))
        return QStringLiteral("Description");
    if (name == QLatin1String("seq"))
        return QStringLiteral("Seq");
    if (name == QLatin1String("bag"))
        return QStringLiteral("Bag");
    if (name == QLatin1String("alt"))
        return QStringLiteral("Alt");
    return name;
}

XhtmlTools::DomNode XhtmlTools::WrapAndCleanFragment(const DomNode& fragment)
{
    DomElement html;
    DomNode wrapped;
    // If wrapping reports false, the bare fragment is cleaned up and returned instead, so the
    // later steps still have a tree to work on.
    if (!WrapInHtmlBody(fragment, HtmlWrapMode::Fragment, html, wrapped))
        wrapped = fragment;
    CleanUpElements(wrapped);
    return wrapped;
}

void XhtmlTools::CleanUpElements(const DomNode& root)
{
    m_holdsFrameset = false;
    // Without addresses to resolve, only the elements the tokenizer listed need
    // work: no walk of the whole page. Two base elements resolve in document
    // order, which the walk keeps.
    const bool listed = m_cleanUpListed && !m_resolveUrls
                        && std::count_if(m_cleanUpList.cbegin(), m_cleanUpList.cend(), [](const DomElement& e) {
                               return e.nodeName() == QLatin1String("base");
                           }) < 2;
    // The list serves one clean-up only. A later call without a new ReadPage walks the tree.
    m_cleanUpListed = false;
    if (listed) {
        // Climbs the parents until it meets the root. An element inside a removed param ends at a
        // null parent instead, so it is skipped. The test runs again for each element because an
        // earlier removal may have detached it.
        const auto inTree = [&](const DomNode& node) {
            DomNode n = node.parentNode();
            while (n && n != root)
                n = n.parentNode();
            return !n.isNull();
        };
        for (const DomElement& element : m_cleanUpList) {
            if (inTree(element))
                (void)CleanUpOne(element);
        }
        // A frameset counts only if no removed element held it.
        for (const DomElement& element : m_cleanUpList) {
            if (!m_holdsFrameset && element.baseName() == QLatin1String("frameset") && inTree(element))
                m_holdsFrameset = true;
        }
        m_cleanUpList.clear();
        return;
    }
    m_cleanUpList.clear();
    WalkDescendants(root, [&](const DomNode& node, DomNode&) {
        if (node.nodeType() != DomNodeType::Element)
            return WalkStep::Skip;
        const DomElement element = node.toElement();
        // The suffix test on the full name is a quick filter, and the base name then decides:
        // "x:frameset" counts, "myframeset" does not. Once set, the flag stays set for the rest of
        // the walk.
        if (!m_holdsFrameset && element.nodeName().endsWith(QLatin1String("frameset")))
            m_holdsFrameset = element.baseName() == QLatin1String("frameset");
        // A removed element answers false, which keeps the walk out of its detached content.
        return CleanUpOne(element) ? WalkStep::Descend : WalkStep::Skip;
    });
}

// Returns false only when the element was removed from the tree, so that callers leave its
// children alone.
bool XhtmlTools::CleanUpOne(DomElement element)
{
    const QString name = element.nodeName();
    if (name == QLatin1String("param")) {
        bool hasValue = false;
        const QString value = element.getAttribute(QStringLiteral("value"), &hasValue);
        // A param goes if its name starts with an underscore or its value is present but empty.
        // One with no value attribute stays, which is why hasValue is checked apart from the text.
        if (element.getAttribute(QStringLiteral("name")).startsWith(QLatin1Char('_'))
            || (hasValue && value.isEmpty())) {
            Tools().RemoveChild(element.parentNode(), element);
            return false;
        }
    } else if (name == QLatin1String("base")) {
        bool hasHref = false;
        const QString href = element.getAttribute(QStringLiteral("href"), &hasHref);
        // A relative base address counts from the address it replaces.
        if (hasHref) {
            QString base;
            Manager::ResolveUriForCopy(m_baseUrl, href, base);
            // Addresses met later in the walk resolve against the new base, while those already
            // made absolute keep the old one. The href attribute itself is not rewritten.
            m_baseUrl = base;
        }
    } else {
        CleanUpElement(element);
    }
    return true;
}

void XhtmlTools::CleanUpElement(DomElement element)
{
    const QString name = element.nodeName();
    if (name == QLatin1String("script")) {
        for (DomNode c = element.firstChild(); c;) {
            // The next sibling is fetched first, because replaceChild takes c out of the tree and
            // its sibling link with it.
            const DomNode following = c.nextSibling();
            if (c.nodeType() == DomNodeType::Comment) {
                // A comment's node value lacks its marks. They are put back because
                // CleanScriptComment works on the text as written in the page.
                QString text = CleanScriptComment(QStringLiteral("<!--") + c.nodeValue() + QStringLiteral("-->"));
                DomNode replacement;
                if (Tools().CreateComment(text, replacement, true)) {
                    try {
                        element.replaceChild(replacement, c);
                    } catch (const DomError& e) {
                        Tools().RecordDomError(e);
                    }
                }
            }
            c = following;
        }
    }
    // Script comments are cleaned in any case; addresses only when resolving is switched on.
    if (!m_resolveUrls)
        return;
    const auto attributes = UrlAttributes().constFind(name);
    if (attributes == UrlAttributes().constEnd())
        return;
    for (const QString& attribute : *attributes)
        MakeAttributeAbsolute(element, attribute);
}

void XhtmlTools::MakeAttributeAbsolute(DomElement element, const QString& name)
{
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    // A value starting with "#" points into the page itself, as in a usemap of "#nav", and must
    // stay as it is to find its target.
    if (!found || value.startsWith(QLatin1Char('#')))
        return;
    // Pages repeat their addresses (pictures, navigation): each is resolved
    // once per base.
    if (m_resolvedBase != m_baseUrl || m_resolvedBase.isNull()) {
        // Cached results hold for one base only, so a base element met on the way empties them. A
        // null base is stored as a non-null string; isNull then marks only the time before the
        // first address, and the cache is not emptied at each call.
        m_resolved.clear();
        m_resolvedBase = m_baseUrl.isNull() ? QStringLiteral("") : m_baseUrl;
    }
    auto known = m_resolved.constFind(value);
    if (known == m_resolved.constEnd()) {
        QString resolved;
        Manager::ResolveUriForCopy(m_baseUrl, value, resolved);
        known = m_resolved.insert(value, resolved);
    }
    const QString& absolute = *known;
    // An address that is already absolute is usually returned unchanged, and the DOM is then not
    // touched.
    if (absolute != value)
        Tools().SetAttribute(element, name, absolute);
}

// Rebuilds a script's comment so that the opening mark and the closing one each share no line with
// code; script engines ignore a line starting with "<!--" or "//". "<!--foo();-->" becomes a line
// break, "foo();", a line break and "//". The caller's comment node adds the marks around it
// again.
QString XhtmlTools::CleanScriptComment(const QString& text)
{
    VbRegExp re(QStringLiteral("^\\s+"));
    QString result = re.Replace(text, QString());
    re.SetPattern(QStringLiteral("\\s+$"));
    result = re.Replace(result, QString());

    // Global is still off here, so only the first match, at the start of the text, is replaced.
    // With it on, every line would lose its indentation.
    re.SetMultiline(true);
    re.SetPattern(QStringLiteral("^\\s*(<!--)?\\s*"));
    result = re.Replace(result, QString());
    re.SetGlobal(true);
    re.SetPattern(QStringLiteral("-->$"));
    result = re.Replace(result, QString());

    // A separate pattern without multiline is needed: re now matches at each line's end, and would
    // strip white space and blank lines throughout the script.
    VbRegExp trimEnd(QStringLiteral("\\s+$"));
    result = trimEnd.Replace(result, QString());

    re.SetPattern(QStringLiteral("//$"));
    // An existing "//" is reused instead of adding a second. "foo();//" becomes "foo();", a line
    // break and "//". If the "//" already starts its line, the pattern finds no character before
    // it and the text stays as it is.
    if (re.Test(result)) {
        // A "//" right after a statement moves to a line of its own.
        re.SetPattern(QStringLiteral("(\\S)//$"));
        return QLatin1Char('\n') + re.Replace(result, QStringLiteral("$1\r\n//"));
    }
    return QLatin1Char('\n') + result + QStringLiteral("\n//");
}

void XhtmlTools::SetCharsetMeta(const DomNode& fragment, const QString& encoding)
{
    if (encoding.isEmpty())
        return;
    const QString content = QStringLiteral("text/html; charset=") + encoding;
    const DomElement top = FirstChildElement(fragment);
    DomElement firstHead;
    bool found = false;
    // Goes through every head directly under the top element and updates each matching meta, so no
    // two of them are left naming different encodings.
    for (DomNode head = top.isNull() ? DomNode() : top.firstChild(); head; head = head.nextSibling()) {
        if (head.nodeType() != DomNodeType::Element || head.baseName() != QLatin1String("head"))
            continue;
        if (firstHead.isNull())
            firstHead = head.toElement();
        for (DomNode meta = head.firstChild(); meta; meta = meta.nextSibling()) {
            if (meta.nodeType() != DomNodeType::Element || meta.baseName() != QLatin1String("meta"))
                continue;
            DomElement element = meta.toElement();
            bool hasEquiv = false;
            const QString equiv = element.getAttribute(QStringLiteral("http-equiv"), &hasEquiv);
            if (!hasEquiv || equiv.toLower() != QLatin1String("content-type"))
                continue;
            // The exact spelling matters later: RemoveCharsetMeta compares it with case.
            if (equiv != QLatin1String("Content-Type"))
                Tools().SetAttribute(element, QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
            bool hasContent = false;
            element.getAttribute(QStringLiteral("content"), &hasContent);
            // Only a meta that has a content attribute counts as found; otherwise a new one is
            // still made below.
            if (hasContent) {
                Tools().SetAttribute(element, QStringLiteral("content"), content);
                found = true;
            }
        }
    }
    // Without a head nothing is added, as there is no place for the meta.
    if (found || firstHead.isNull())
        return;
    DomElement meta = CreateXhtmlElement(QStringLiteral("meta"));
    if (meta.isNull())
        return;
    Tools().SetAttribute(meta, QStringLiteral("http-equiv"), QStringLiteral("Content-Type"));
    Tools().SetAttribute(meta, QStringLiteral("content"), content);
    // Placed before the head's other content, so a reader learns the encoding before it meets the
    // title.
    Tools().InsertNode(firstHead, meta, firstHead.firstChild());
}

// Removes only the first meta, in document order, whose http-equiv is exactly "Content-Type", the
// spelling SetCharsetMeta writes. The prefix does not matter, since the base name is compared.
void XhtmlTools::RemoveCharsetMeta(const DomDocument& document)
{
    const DomElement root = document.isNull() ? DomElement() : document.documentElement();
    if (root.isNull())
        return;
    WalkDescendants(root, [&](const DomNode& node, DomNode&) {
        if (node.nodeType() != DomNodeType::Element || node.baseName() != QLatin1String("meta")
            || node.toElement().getAttribute(QStringLiteral("http-equiv")) != QLatin1String("Content-Type"))
            return WalkStep::Descend;
        Tools().RemoveChild(node.parentNode(), node);
        // The walk ends here, because the node it stands on has just left the tree.
        return WalkStep::Stop;
    });
}
