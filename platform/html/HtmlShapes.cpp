/*
 * Writes a subtree as a short row of a known shape, or as a full tree when it does not qualify.
 * One walk builds both the key that finds the shape in m_shapes and the values for the row; an
 * unseen key gets the next id and queues its definition in m_new. A row names its shape only by
 * id, so the output of takeDefinitions has to reach the page ahead of the rows written before that
 * call.
 */
#include "platform/html/HtmlShapes.h"

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlText.h"

namespace qrx::html {
namespace {

const QString kClass = QStringLiteral("class");

// One walk gives the key of a subtree's shape (what must be alike) and its
// values (what may differ), in the order the page reads them back.
struct Walk
{
    // Handle of the root. Handles enter the key as offsets from it, so rows at 100, 101, 102 and
    // 200, 201, 202 share the key parts 0, 1, 2.
    qint64 base = 0;
    QString key;
    // Each attribute, style or text mark in the key adds one value here, so equal keys mean lists
    // of equal length with matching positions.
    QList<QString> values;
    int nodes = 0;
    bool whole = false; // form state goes only in full trees
};

// Digits written in place: the key of every row holds a number a node.
void appendNumber(QString& out, qint64 v)
{
    if (v < 0) {
        out += QLatin1Char('-');
        v = -v;
    }
    // The digits come lowest first, 407 as 7, 0, 4, and are then read backwards; 20 places hold
    // the 19 digits of a 64-bit value.
    char16_t digits[20];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        out += QChar(digits[--n]);
}

void walk(const HtmlNode* n, Walk& w)
{
    // Node 513 ends the walk. The key is then incomplete, which does no harm because writeTree
    // drops it once whole is set.
    if (++w.nodes > HtmlShapes::kMostNodes) {
        w.whole = true;
        return;
    }
    appendNumber(w.key, qint64(n->pageHandle()) - w.base);
    if (n->nodeType() == HtmlNode::TextNode) {
        w.key += QLatin1Char('t');
        w.values.append(static_cast<const HtmlText*>(n)->data());
        return;
    }
    const auto* e = static_cast<const HtmlElement*>(n);
    // A text control may still go as a row until its value is dirty; the other kinds are refused
    // whatever their state.
    if ((e->isTextControl() && e->valueDirty()) || e->isCheckable() || e->is("OPTION") || e->is("SELECT")) {
        w.whole = true;
        return;
    }
    w.key += QLatin1Char('<');
    HtmlPatch::appendString(w.key, e->tagName());
    // The class is part of the key with its value, so rows of different classes are different
    // shapes. It is added after the loop, which makes its position among the attributes
    // irrelevant.
    const QString* cls = nullptr;
    for (const auto& a : e->attributes()) {
        if (a.first == kClass) {
            cls = &a.second;
            continue;
        }
        w.key += QLatin1Char('a');
        HtmlPatch::appendString(w.key, a.first);
        w.values.append(a.second);
    }
    if (cls) {
        w.key += QLatin1Char('c');
        HtmlPatch::appendString(w.key, *cls);
    }
    for (const auto& p : e->style().properties()) {
        w.key += QLatin1Char('s');
        HtmlPatch::appendString(w.key, p.first);
        w.values.append(p.second);
    }
    for (const auto& p : e->runtimeStyle().properties()) {
        w.key += QLatin1Char('u');
        HtmlPatch::appendString(w.key, p.first);
        w.values.append(p.second);
    }
    for (const HtmlNode* c = e->firstChild(); c && !w.whole; c = c->nextSibling())
        walk(c, w);
    // The end mark keeps a child apart from a following sibling, which would otherwise give the
    // same key.
    w.key += QLatin1Char('>');
}

// Writes a flat list of names and values, or 0 when no pair is left. The class is skipped for
// attributes because the definition has a separate slot for it.
void writePairs(QString& out, const QList<QPair<QString, QString>>& pairs, bool css, bool skipClass)
{
    bool first = true;
    for (const auto& p : pairs) {
        if (skipClass && p.first == kClass)
            continue;
        out += first ? QLatin1Char('[') : QLatin1Char(',');
        first = false;
        HtmlPatch::appendString(out, css ? HtmlStyle::toKebab(p.first) : p.first);
        out += QLatin1Char(',');
        HtmlPatch::appendString(out, p.second);
    }
    out += first ? QStringLiteral("0") : QStringLiteral("]");
}

// Fills each slot, with 0 or null where there is nothing, so that the later slots keep their
// positions. Form state has no slot, which is why walk must have accepted the subtree first.
void writeDefinition(QString& out, const HtmlNode* n, qint64 base)
{
    out += QLatin1Char('[');
    out += QString::number(qint64(n->pageHandle()) - base);
    out += QLatin1Char(',');
    if (n->nodeType() == HtmlNode::TextNode) {
        HtmlPatch::appendString(out, static_cast<const HtmlText*>(n)->data());
        out += QLatin1Char(']');
        return;
    }
    const auto* e = static_cast<const HtmlElement*>(n);
    HtmlPatch::appendString(out, e->tagName());
    out += QLatin1Char(',');
    if (e->hasAttribute(kClass))
        HtmlPatch::appendString(out, e->className());
    else
        out += QLatin1String("null");
    out += QLatin1Char(',');
    writePairs(out, e->attributes(), false, true);
    out += QLatin1Char(',');
    writePairs(out, e->style().properties(), true, false);
    out += QLatin1Char(',');
    if (!e->firstChild())
        out += QLatin1Char('0');
    for (const HtmlNode* c = e->firstChild(); c; c = c->nextSibling()) {
        out += c == e->firstChild() ? QLatin1Char('[') : QLatin1Char(',');
        writeDefinition(out, c, base);
    }
    if (e->firstChild())
        out += QLatin1Char(']');
    out += QLatin1Char(',');
    writePairs(out, e->runtimeStyle().properties(), true, false);
    out += QLatin1Char(']');
}

} // namespace

void HtmlShapes::writeTree(QString& out, const HtmlNode* root)
{
    Walk w;
    w.base = qint64(root->pageHandle());
    w.key.reserve(512);
    w.values.reserve(32);
    walk(root, w);
    if (w.whole || w.nodes < kLeastNodes) {
        HtmlPatch::appendTree(out, root);
        return;
    }
    auto it = m_shapes.find(w.key);
    if (it == m_shapes.end()) {
        // A full table only stops new shapes; subtrees of known shapes still go as rows.
        if (m_shapes.size() >= kMostShapes) {
            HtmlPatch::appendTree(out, root);
            return;
        }
        // Ids start at 1, so the negated id at the head of a row is below zero and cannot be
        // mistaken for the unsigned page handle that heads a full tree.
        const int id = int(m_shapes.size()) + 1;
        QString def = QStringLiteral("[\"S\",%1,").arg(id);
        writeDefinition(def, root, w.base);
        def += QLatin1Char(']');
        m_new.append(def.toUtf8());
        // The first subtree supplies the values that later rows are compared with, so its own row
        // is just the id and the handle.
        it = m_shapes.insert(w.key, Shape{id, w.values});
    }
    out += QLatin1Char('[');
    out += QString::number(-it->id);
    out += QLatin1Char(',');
    out += QString::number(w.base);
    // Runs of values as the definition's go as 0s, and not at all at the end.
    int same = 0;
    // Values a, b, c against the definition's a, x, c give 0 and "b"; the last match is still
    // pending when the loop ends and is not written. A text of "0" is quoted, so it stays distinct
    // from the bare 0.
    for (qsizetype i = 0; i < w.values.size(); ++i) {
        if (w.values[i] == it->values[i]) {
            ++same;
            continue;
        }
        for (; same > 0; --same)
            out += QLatin1String(",0");
        out += QLatin1Char(',');
        HtmlPatch::appendString(out, w.values[i]);
    }
    out += QLatin1Char(']');
}

// The swap empties the queue, so a definition is handed out once; the shape stays in m_shapes and
// later rows rely on it.
QList<QByteArray> HtmlShapes::takeDefinitions()
{
    QList<QByteArray> out;
    out.swap(m_new);
    return out;
}

// Queued definitions go too, since the ids start again at 1.
void HtmlShapes::clear()
{
    m_shapes.clear();
    m_new.clear();
}

} // namespace qrx::html
