#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace qrx::html {

class HtmlNode;
class HtmlShapes;

// The journal's ops, as the page applies them. Handles are the nodes' page
// handles; 0 stands for "none" (append, no text node).
//   ["T", parent, before, tree]   tree = [h, "TAG", class, {attrs, ".prop"}, {style}, [children], {runtime style}]
//                                        or [h, "text"]
//   ["F", parent, before, [tree, ...]]   the trees inserted in order before the same node
//   a tree of "T" or "F" may be a row of a shape: [-id, h, value, ...]
//   ["S", id, def]   a shape, ahead of the rows of it in the batch (HtmlShapes)
//   ["e", h]   takes the node (and what it holds) out of the page's tree but keeps it by its handles
//   ["m", parent, before, h]   puts such a node (or one still in place) before the same node
//   ["r", h]  ["k", h, cls]  ["i", h, id]  ["a", h, name, value|null]  ["p", h, prop, value]
//   ["s", h, css, value]  ["u", h, css, value]  ["x", h, text, textHandle]  ["d", h, data]
//   ["f", h]  ["b", h]  ["l", h]  ["v", h, top]  ["y", h, scrollTop]  ["P", policy]
namespace HtmlPatch {

QJsonArray insert(quint32 parent, quint32 before, const HtmlNode* subtree);
QJsonArray remove(quint32 h);
QJsonArray detach(quint32 h);
QJsonArray move(quint32 parent, quint32 before, quint32 h);
QJsonArray setClass(quint32 h, const QString& cls);
QJsonArray setId(quint32 h, const QString& id);
QJsonArray setAttribute(quint32 h, const QString& name, const QString* valueOrNull);
QJsonArray setProperty(quint32 h, const QString& prop, const QJsonValue& value);
QJsonArray setStyle(quint32 h, const QString& camelProp, const QString& value, bool runtime);
QJsonArray replaceText(quint32 h, const QString& text, quint32 textHandle);
QJsonArray setData(quint32 h, const QString& data);
QJsonArray focus(quint32 h);
QJsonArray blur(quint32 h);
QJsonArray select(quint32 h);
QJsonArray scrollIntoView(quint32 h, bool top);
QJsonArray scrollTop(quint32 h, int top);
QJsonArray policy(const QJsonObject& policy);

// The nested form of a subtree with its current values:
// [h, "TAG", class-or-null, attrs-or-0, style-or-0, children-or-0, runtime-style?]
// or [h, "text"].
QJsonArray encodeTree(const HtmlNode* node);
QByteArray encode(const QJsonArray& ops);
// The insert op written straight to JSON text: large subtrees go without
// building JSON objects first. With shapes, a subtree alike others goes as a
// row of its shape (see HtmlShapes).
QByteArray encodeInsert(quint32 parent, quint32 before, const HtmlNode* subtree, HtmlShapes* shapes = nullptr);
// Joins the insert of a subtree before the same node of the same parent to an
// encoded insert ("T" or "F") of that place: a run of rows revealed one by
// one reaches the page as one insertion.
void joinInsert(QByteArray& op, quint32 parent, quint32 before, const HtmlNode* subtree, HtmlShapes* shapes = nullptr);
// The nested form of a subtree, and a JSON string, appended to JSON text.
void appendTree(QString& out, const HtmlNode* node);
void appendString(QString& out, const QString& s);

} // namespace HtmlPatch
} // namespace qrx::html
