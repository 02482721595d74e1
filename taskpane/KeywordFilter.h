#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qrx::xml {
class DomElement;
}

namespace qrx::html {
class HtmlDocument;
class HtmlElement;
} // namespace qrx::html

// The keyword search every task-pane list shares. The box's text is split
// into words and quoted phrases, each wrapped in one blank; an item is listed
// when every wrapped word occurs in its blank-wrapped "keywords", compared
// without regard to case. The comparison is a plain text search, so words
// holding characters such as "+", "." or "*" match only themselves.
class KeywordFilter
{
public:
    // A name and the id it carries into the list.
    using Item = QPair<QString, QString>;

    // The words of a keyword box, each wrapped in one blank.
    static QStringList Words(const QString& boxText);
    static bool Matches(const QStringList& words, const QString& keywords);
    // The children named `tag` of the parent that pass the filter, as
    // (name, id), sorted by name.
    static QList<Item> MatchingChildren(const qrx::xml::DomElement& parent, const QString& tag, const QString& boxText);
    // Sorts by name without regard to case (the locale's comparison).
    static void SortGeneralItems(QList<Item>& items);
    // Empties the list, then appends one entry per item (text the name,
    // value the id); no entry is selected.
    static void FillList(qrx::html::HtmlDocument& page, qrx::html::HtmlElement* list, const QList<Item>& items);
};
