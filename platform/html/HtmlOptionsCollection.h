#pragma once

#include <QList>

#include <QtGlobal>

namespace qrx::html {

class HtmlElement;

// Live list of a SELECT's OPTION elements (also those inside OPTGROUPs).
class HtmlOptionsCollection
{
public:
    explicit HtmlOptionsCollection(const HtmlElement* select)
        : m_select(select)
    { }
    int length() const;
    HtmlElement* item(int index) const;
    int indexOf(const HtmlElement* option) const;
    // Every option in order from one walk; loops over a select use this, as item(i) walks
    // from the start each time.
    QList<HtmlElement*> toList() const;

private:
    const HtmlElement* m_select;
};

} // namespace qrx::html
