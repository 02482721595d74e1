/*
 * Encodes changes to the page model as JSON arrays that start with a short operation code. Small
 * changes are built as QJsonArray values, which encode turns into bytes. Subtree inserts also have
 * a second path that writes JSON text straight into a string, through writeTree or the shapes
 * object, and joinInsert gathers inserts at one place into a single operation. encodeTree and
 * writeTree describe a node in the same slots, so a change to one has to be made in the other too.
 */
#include "platform/html/HtmlPatch.h"

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlShapes.h"
#include "platform/html/HtmlText.h"

#include <QJsonDocument>

#include <algorithm>

namespace qrx::html::HtmlPatch {
namespace {
QJsonValue h(quint32 handle)
{
    // A double holds every 32-bit handle exactly, while an int could not hold those above
    // 2147483647.
    return double(handle);
}
QJsonArray op(const char* code, quint32 handle)
{
    return QJsonArray{QLatin1String(code), h(handle)};
}

QJsonObject styleObject(const HtmlStyle& s)
{
    QJsonObject o;
    for (const auto& p : s.properties())
        o.insert(HtmlStyle::toKebab(p.first), p.second);
    return o;
}
} // namespace

QJsonArray insert(quint32 parent, quint32 before, const HtmlNode* subtree)
{
    return QJsonArray{QStringLiteral("T"), h(parent), h(before), encodeTree(subtree)};
}

QJsonArray remove(quint32 handle)
{
    return op("r", handle);
}

QJsonArray detach(quint32 handle)
{
    return op("e", handle);
}

QJsonArray move(quint32 parent, quint32 before, quint32 handle)
{
    return QJsonArray{QStringLiteral("m"), h(parent), h(before), h(handle)};
}

QJsonArray setClass(quint32 handle, const QString& cls)
{
    QJsonArray a = op("k", handle);
    a.append(cls);
    return a;
}

QJsonArray setId(quint32 handle, const QString& id)
{
    QJsonArray a = op("i", handle);
    a.append(id);
    return a;
}

QJsonArray setAttribute(quint32 handle, const QString& name, const QString* value)
{
    QJsonArray a = op("a", handle);
    a.append(name);
    // A null pointer goes out as JSON null, which stays distinct from an empty string, a real
    // attribute value.
    a.append(value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    return a;
}

QJsonArray setProperty(quint32 handle, const QString& prop, const QJsonValue& value)
{
    QJsonArray a = op("p", handle);
    a.append(prop);
    a.append(value);
    return a;
}

QJsonArray setStyle(quint32 handle, const QString& camelProp, const QString& value, bool runtime)
{
    // The code tells runtime style from the element's own. The name goes through toKebab as in
    // styleObject, so that a single change and a whole tree spell a property alike.
    QJsonArray a = op(runtime ? "u" : "s", handle);
    a.append(HtmlStyle::toKebab(camelProp));
    a.append(value);
    return a;
}

QJsonArray replaceText(quint32 handle, const QString& text, quint32 textHandle)
{
    QJsonArray a = op("x", handle);
    a.append(text);
    a.append(h(textHandle));
    return a;
}

QJsonArray setData(quint32 handle, const QString& data)
{
    QJsonArray a = op("d", handle);
    a.append(data);
    return a;
}

QJsonArray focus(quint32 handle)
{
    return op("f", handle);
}
QJsonArray blur(quint32 handle)
{
    return op("b", handle);
}
QJsonArray select(quint32 handle)
{
    return op("l", handle);
}

QJsonArray scrollIntoView(quint32 handle, bool top)
{
    QJsonArray a = op("v", handle);
    a.append(top);
    return a;
}

QJsonArray scrollTop(quint32 handle, int top)
{
    QJsonArray a = op("y", handle);
    a.append(top);
    return a;
}

QJsonArray policy(const QJsonObject& p)
{
    return QJsonArray{QStringLiteral("P"), p};
}

QJsonArray encodeTree(const HtmlNode* node)
{
    // A text node takes two slots, handle and data. An element takes handle, tag, class,
    // attributes, style, children and, when not empty, runtime style: a bare DIV with handle 7 is
    // [7,"DIV",null,0,0,0].
    if (node->nodeType() == HtmlNode::TextNode)
        return QJsonArray{h(node->pageHandle()), static_cast<const HtmlText*>(node)->data()};
    const auto* e = static_cast<const HtmlElement*>(node);
    QJsonObject attrs;
    for (const auto& a : e->attributes())
        if (a.first != QLatin1String("class"))
            attrs.insert(a.first, a.second);
    // Form state after the children: a SELECT's options must exist first.
    if (e->isTextControl() && e->valueDirty())
        attrs.insert(QStringLiteral(".value"), e->value());
    // A leading dot marks form state, so it cannot collide with a markup attribute in the same
    // object: an element may carry both checked and .checked. The value goes only when dirty,
    // these states whenever the element is of the right kind.
    if (e->isCheckable())
        attrs.insert(QStringLiteral(".checked"), e->checked());
    if (e->is("OPTION"))
        attrs.insert(QStringLiteral(".selected"), e->selected());
    if (e->is("SELECT"))
        attrs.insert(QStringLiteral(".selectedIndex"), e->selectedIndex());
    QJsonArray kids;
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling())
        kids.append(encodeTree(c));
    // Null means there is no class attribute; one that is present but empty goes as an empty
    // string. As class has this slot, the attribute loop leaves it out.
    const QJsonValue cls =
        e->hasAttribute(QStringLiteral("class")) ? QJsonValue(e->className()) : QJsonValue(QJsonValue::Null);
    auto orZero = [](const auto& v) { return v.isEmpty() ? QJsonValue(0) : QJsonValue(v); };
    QJsonArray t{h(e->pageHandle()), e->tagName(), cls, orZero(attrs), orZero(styleObject(e->style())), orZero(kids)};
    // Only this slot may be missing; as it is the last, its absence shifts no other.
    if (!e->runtimeStyle().isEmpty())
        t.append(styleObject(e->runtimeStyle()));
    return t;
}

namespace {

bool needsEscape(const QChar c)
{
    // JSON demands escapes for the quote, the backslash and controls below 0x20. Surrogates join
    // them because UTF-8 cannot carry an unpaired one.
    const char16_t u = c.unicode();
    return u == '"' || u == '\\' || u < 0x20 || c.isSurrogate();
}

void writeString(QString& out, const QString& s)
{
    out += QLatin1Char('"');
    // Most texts need no escapes: append them whole.
    if (std::none_of(s.cbegin(), s.cend(), needsEscape)) {
        out += s;
        out += QLatin1Char('"');
        return;
    }
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 0x20 || c.isSurrogate()) {
            // Control characters, and surrogates (which may be unpaired), as escapes.
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// Empty maps and lists go as 0: a large tree has many, and the page need not
// build an object for each.
void writeStyle(QString& out, const HtmlStyle& st)
{
    if (st.isEmpty()) {
        out += QLatin1Char('0');
        return;
    }
    out += QLatin1Char('{');
    bool first = true;
    for (const auto& p : st.properties()) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        writeString(out, HtmlStyle::toKebab(p.first));
        out += QLatin1Char(':');
        writeString(out, p.second);
    }
    out += QLatin1Char('}');
}

void writeTree(QString& out, const HtmlNode* node)
{
    // Fills the same slots as encodeTree without building JSON values in between. Attributes keep
    // their list order here, whereas QJsonObject sorts its keys, so the two texts can differ and
    // still mean the same.
    out += QLatin1Char('[');
    out += QString::number(node->pageHandle());
    out += QLatin1Char(',');
    if (node->nodeType() == HtmlNode::TextNode) {
        writeString(out, static_cast<const HtmlText*>(node)->data());
        out += QLatin1Char(']');
        return;
    }
    const auto* e = static_cast<const HtmlElement*>(node);
    writeString(out, e->tagName());
    out += QLatin1Char(',');
    if (e->hasAttribute(QStringLiteral("class")))
        writeString(out, e->className());
    else
        out += QLatin1String("null");
    out += QLatin1Char(',');
    bool first = true;
    // The first key opens the object and later ones add a comma. If the flag is still set after
    // the last possible key, nothing was opened and 0 stands for the whole map.
    auto key = [&](const QString& k) {
        out += first ? QLatin1Char('{') : QLatin1Char(',');
        first = false;
        writeString(out, k);
        out += QLatin1Char(':');
    };
    for (const auto& a : e->attributes()) {
        if (a.first == QLatin1String("class"))
            continue;
        key(a.first);
        writeString(out, a.second);
    }
    if (e->isTextControl() && e->valueDirty()) {
        key(QStringLiteral(".value"));
        writeString(out, e->value());
    }
    if (e->isCheckable()) {
        key(QStringLiteral(".checked"));
        out += e->checked() ? QLatin1String("true") : QLatin1String("false");
    }
    if (e->is("OPTION")) {
        key(QStringLiteral(".selected"));
        out += e->selected() ? QLatin1String("true") : QLatin1String("false");
    }
    if (e->is("SELECT")) {
        key(QStringLiteral(".selectedIndex"));
        out += QString::number(e->selectedIndex());
    }
    out += first ? QStringLiteral("0,") : QStringLiteral("},");
    writeStyle(out, e->style());
    out += QLatin1Char(',');
    if (!e->firstChild())
        out += QLatin1Char('0');
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling()) {
        out += c == e->firstChild() ? QLatin1Char('[') : QLatin1Char(',');
        writeTree(out, c);
    }
    if (e->firstChild())
        out += QLatin1Char(']');
    if (!e->runtimeStyle().isEmpty()) {
        out += QLatin1Char(',');
        writeStyle(out, e->runtimeStyle());
    }
    out += QLatin1Char(']');
}

// A subtree as a row of its shape when the page keeps shapes, else whole.
void writeSubtree(QString& out, const HtmlNode* subtree, HtmlShapes* shapes)
{
    if (shapes)
        shapes->writeTree(out, subtree);
    else
        writeTree(out, subtree);
}

} // namespace

QByteArray encodeInsert(quint32 parent, quint32 before, const HtmlNode* subtree, HtmlShapes* shapes)
{
    // joinInsert compares this prefix byte for byte, so both places must spell it alike, without
    // spaces.
    QString out = QStringLiteral("[\"T\",%1,%2,").arg(parent).arg(before);
    writeSubtree(out, subtree, shapes);
    out += QLatin1Char(']');
    return out.toUtf8();
}

void joinInsert(QByteArray& op, quint32 parent, quint32 before, const HtmlNode* subtree, HtmlShapes* shapes)
{
    // op must be an insert made for the same parent and before, or the list an earlier call made
    // of it. With parent 5 and before 0, ["T",5,0,[7,"a"]] first becomes ["F",5,0,[[7,"a"]]].
    const QByteArray place = QByteArray::number(parent) + ',' + QByteArray::number(before) + ',';
    const QByteArray single = "[\"T\"," + place;
    if (op.startsWith(single)) {
        // ["T",p,b,tree] becomes ["F",p,b,[tree]].
        const QByteArray tree = op.mid(single.size(), op.size() - single.size() - 1);
        op = "[\"F\"," + place + '[' + tree + "]]";
    }
    QString tree;
    writeSubtree(tree, subtree, shapes);
    // Either way op now ends with the list's bracket and the operation's. Both come off, the new
    // tree follows a comma, and both go back: adding [8,"b"] gives ["F",5,0,[[7,"a"],[8,"b"]]].
    op.chop(2);
    op += ',';
    op += tree.toUtf8();
    op += "]]";
}

void appendTree(QString& out, const HtmlNode* node)
{
    writeTree(out, node);
}

// The surrounding quotes are written too, so callers pass the bare text.
void appendString(QString& out, const QString& s)
{
    writeString(out, s);
}

QByteArray encode(const QJsonArray& ops)
{
    return QJsonDocument(ops).toJson(QJsonDocument::Compact);
}

} // namespace qrx::html::HtmlPatch
