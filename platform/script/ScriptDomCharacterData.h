#pragma once

#include "platform/script/ScriptDomNode.h"

// A text node, CDATA section or comment as scripts see it. Offsets and counts
// are in UTF-16 units.
class ScriptDomCharacterData : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QJSValue data READ data WRITE setData)
    Q_PROPERTY(int length READ length)

public:
    QJSValue data();
    void setData(const QJSValue& value);
    int length();

    Q_INVOKABLE QString substringData(int offset, int count);
    Q_INVOKABLE void appendData(const QString& text);
    Q_INVOKABLE void insertData(int offset, const QString& text);
    Q_INVOKABLE void deleteData(int offset, int count);
    Q_INVOKABLE void replaceData(int offset, int count, const QString& text);
    // Text and CDATA sections only: the part from the offset on becomes a new
    // node of the same type, placed right after this one.
    Q_INVOKABLE QJSValue splitText(int offset);

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
    // Refuses an offset outside the data or a negative count.
    void CheckRange(int offset, int count);
};
