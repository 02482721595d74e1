#pragma once

#include "core/IComparable.h"

#include "platform/xml/DomNode.h"

#include <QString>

// An XML node with its sort key, for the shared sorter. Whether the text or the
// numeric key counts, and the direction, are the process-wide values
// GlobalModule::gSortMode and GlobalModule::gSortDirection, which the caller
// sets right before sorting.
class SortXmlNode : public IComparable
{
public:
    qrx::xml::DomNode Node() const { return m_node; }
    void SetNode(const qrx::xml::DomNode& node) { m_node = node; }
    QString KeyText() const { return m_keyText; }
    void SetKeyText(const QString& text) { m_keyText = text; }
    double KeyNumber() const { return m_keyNumber; }
    void SetKeyNumber(double number) { m_keyNumber = number; }

    // Mode 2 compares the numbers; any other mode the texts, without regard to
    // case and by the user's locale. Both times the direction.
    qint32 CompareTo(const IComparable& other) const override;

private:
    qrx::xml::DomNode m_node;
    QString m_keyText;
    double m_keyNumber = 0;
};
