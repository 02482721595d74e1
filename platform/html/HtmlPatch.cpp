#include "platform/html/HtmlPatch.h"

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlText.h"

#include <QJsonDocument>

namespace qrx::html::HtmlPatch {
namespace {
QJsonValue h(quint32 handle) { return double(handle); }
QJsonArray op(const char* code, quint32 handle) { return QJsonArray{QLatin1String(code), h(handle)}; }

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

QJsonArray remove(quint32 handle) { return op("r", handle); }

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

QJsonArray focus(quint32 handle) { return op("f", handle); }
QJsonArray blur(quint32 handle) { return op("b", handle); }
QJsonArray select(quint32 handle) { return op("l", handle); }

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

QJsonArray policy(const QJsonObject& p) { return QJsonArray{QStringLiteral("P"), p}; }

QJsonArray encodeTree(const HtmlNode* node)
{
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
    if (e->isCheckable())
        attrs.insert(QStringLiteral(".checked"), e->checked());
    if (e->is("OPTION"))
        attrs.insert(QStringLiteral(".selected"), e->selected());
    if (e->is("SELECT"))
        attrs.insert(QStringLiteral(".selectedIndex"), e->selectedIndex());
    QJsonArray kids;
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling())
        kids.append(encodeTree(c));
    const QJsonValue cls = e->hasAttribute(QStringLiteral("class")) ? QJsonValue(e->className())
                                                                : QJsonValue(QJsonValue::Null);
    QJsonArray t{h(e->pageHandle()), e->tagName(), cls, attrs, styleObject(e->style()), kids};
    if (!e->runtimeStyle().isEmpty())
        t.append(styleObject(e->runtimeStyle()));
    return t;
}

QByteArray encode(const QJsonArray& ops)
{
    return QJsonDocument(ops).toJson(QJsonDocument::Compact);
}

} // namespace qrx::html::HtmlPatch
