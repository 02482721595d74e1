#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace qrx::html {

class HtmlNode;

// Subtrees alike (rows of a list: the same tags, classes, attribute and style
// names, and handles laid out the same way from the root's) go to the page
// as the number of their shape, the root's handle and only the texts and
// values that differ from the first subtree of that shape. The shape goes
// once, in the first batch that uses it. A long run of rows so costs the
// channel and the page a small part of the bytes of the full trees.
//   ["S", id, def]   def = [offset, "TAG", class-or-null, [name, value, ...]-or-0,
//                           [css, value, ...]-or-0, [def, ...]-or-0, [css, value, ...]-or-0]
//                          or [offset, "text"]; offsets from the root's handle
//   row = [-id, rootHandle, value, ...]   the values in the order of the walk
//         (per element: attributes, style, runtime style, then its children;
//         a text's data), 0 where the value is the definition's, trailing 0s left out
class HtmlShapes
{
public:
    // Smaller subtrees go whole: a shape would not pay for itself.
    static constexpr int kLeastNodes = 4;
    // Larger subtrees go whole too (a container sent with all its rows): a
    // shape of one of a kind would only send it twice.
    static constexpr int kMostNodes = 512;
    // New shapes stop here (a page of unlike subtrees goes as full trees).
    static constexpr int kMostShapes = 2048;

    // The subtree as a row of its shape, or as a full tree when it has none.
    void writeTree(QString& out, const HtmlNode* root);
    // The definitions of the shapes new since the last call, as ops.
    QList<QByteArray> takeDefinitions();
    // The page knows no shape (a new page).
    void clear();

private:
    struct Shape
    {
        int id = 0;
        QList<QString> values;
    };
    QHash<QString, Shape> m_shapes;
    QList<QByteArray> m_new;
};

} // namespace qrx::html
