/*
 * Filters named XML elements by their keywords and puts the result into an HTML list. The box text
 * becomes padded words, children that contain all of them become name and id pairs, the pairs are
 * sorted by name, and FillList turns them into options. The functions keep no state between calls.
 */
#include "taskpane/KeywordFilter.h"

#include "core/CommonGeneral.h"
#include "core/CommonSort.h"
#include "core/SortGeneralItem.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomDocument.h"

#include <memory>
#include <vector>

using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

QStringList KeywordFilter::Words(const QString& boxText)
{
    return CommonGeneral::SplitArgumentsPadded(boxText);
}

bool KeywordFilter::Matches(const QStringList& words, const QString& keywords)
{
    // The added blanks let the first and last keyword match too: "red apple" becomes " red apple
    // ", which contains " APPLE " but not " app ". Without words the loop is skipped and
    // everything matches.
    const QString padded = QLatin1Char(' ') + keywords + QLatin1Char(' ');
    for (const QString& word : words)
        if (!padded.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

QList<KeywordFilter::Item> KeywordFilter::MatchingChildren(const DomElement& parent, const QString& tag,
                                                           const QString& boxText)
{
    QList<Item> items;
    const QStringList words = Words(boxText);
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != tag)
            continue;
        const DomElement e = c.toElement();
        if (Matches(words, e.getAttribute(QStringLiteral("keywords"))))
            items.append({e.getAttribute(QStringLiteral("name")), e.getAttribute(QStringLiteral("id"))});
    }
    SortGeneralItems(items);
    return items;
}

void KeywordFilter::SortGeneralItems(QList<Item>& items)
{
    // Fewer than two items are already in order.
    if (items.size() < 2)
        return;
    std::vector<std::unique_ptr<SortGeneralItem>> sorted;
    sorted.reserve(size_t(items.size()));
    for (const Item& item : items) {
        auto s = std::make_unique<SortGeneralItem>();
        s->ItemName = item.first;
        s->ItemValue = item.second;
        sorted.push_back(std::move(s));
    }
    // The upper bound is the last index, not the count: three items are sorted from 0 to 2.
    CommonSort::QuickSort(sorted, 0, qsizetype(sorted.size()) - 1);
    items.clear();
    for (const auto& s : sorted)
        items.append({s->ItemName, s->ItemValue.toString()});
}

void KeywordFilter::FillList(qrx::html::HtmlDocument& page, qrx::html::HtmlElement* list, const QList<Item>& items)
{
    if (!list)
        return;
    // Old entries go first, so an empty item list leaves an empty list.
    list->setInnerText(QString());
    QList<qrx::html::HtmlRef<qrx::html::HtmlElement>> options;
    options.reserve(items.size());
    for (const Item& item : items) {
        const qrx::html::HtmlRef<qrx::html::HtmlElement> option = page.createElement(QStringLiteral("OPTION"));
        option->setText(item.first);
        option->setValue(item.second);
        options.append(option);
    }
    list->addOptions(options);
}
