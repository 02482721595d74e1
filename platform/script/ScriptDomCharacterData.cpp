/*
 * Gives scripts the editing calls for character data. The partial edits take the node's whole
 * text, change a local copy and store it with setData. Those that take an offset first go through
 * CheckRange, whose DomError is thrown inside the surrounding Try.
 */
#include "platform/script/ScriptDomCharacterData.h"

#include "platform/xml/DomDocument.h"

using namespace qrx::xml;

QJSValue ScriptDomCharacterData::data()
{
    return Try([&] { return QJSValue(m_node.toCharacterData().data()); });
}

void ScriptDomCharacterData::setData(const QJSValue& value)
{
    Try([&] { m_node.toCharacterData().setData(value.toString()); });
}

int ScriptDomCharacterData::length()
{
    return Try([&] { return m_node.toCharacterData().length(); });
}

void ScriptDomCharacterData::CheckRange(int offset, int count)
{
    // An offset equal to the length is allowed: in "abc" 3 names the end and 4 is refused. A count
    // may run past the end, since QString stops there: substringData(1, 10) gives "bc".
    if (offset < 0 || offset > m_node.toCharacterData().length() || count < 0)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The offset or count is out of range."));
}

QString ScriptDomCharacterData::substringData(int offset, int count)
{
    return Try([&] {
        CheckRange(offset, count);
        return m_node.toCharacterData().data().mid(offset, count);
    });
}

void ScriptDomCharacterData::appendData(const QString& text)
{
    Try([&] {
        DomCharacterData c = m_node.toCharacterData();
        c.setData(c.data() + text);
    });
}

void ScriptDomCharacterData::insertData(int offset, const QString& text)
{
    Try([&] {
        CheckRange(offset, 0);
        DomCharacterData c = m_node.toCharacterData();
        QString d = c.data();
        c.setData(d.insert(offset, text));
    });
}

void ScriptDomCharacterData::deleteData(int offset, int count)
{
    Try([&] {
        CheckRange(offset, count);
        DomCharacterData c = m_node.toCharacterData();
        QString d = c.data();
        c.setData(d.remove(offset, count));
    });
}

void ScriptDomCharacterData::replaceData(int offset, int count, const QString& text)
{
    Try([&] {
        CheckRange(offset, count);
        DomCharacterData c = m_node.toCharacterData();
        QString d = c.data();
        c.setData(d.replace(offset, count, text));
    });
}

QJSValue ScriptDomCharacterData::splitText(int offset)
{
    return Try([&] {
        // Comments are character data too, but cannot be split.
        const DomNodeType type = m_node.nodeType();
        if (type != DomNodeType::Text && type != DomNodeType::CDataSection)
            throw DomError(hr::E_FAIL, QStringLiteral("Only text and CDATA sections can be split."));
        CheckRange(offset, 0);
        DomCharacterData c = m_node.toCharacterData();
        const QString d = c.data();
        DomDocument doc = m_node.ownerDocument();
        const QString tail = d.mid(offset);
        DomNode second =
            type == DomNodeType::Text ? DomNode(doc.createTextNode(tail)) : DomNode(doc.createCDATASection(tail));
        DomNode parent = m_node.parentNode();
        // A node without a parent is split all the same; the new half is then returned unattached.
        if (!parent.isNull())
            parent.insertBefore(second, m_node.nextSibling());
        // Shortened last, so a failed insertion leaves the text whole. Splitting "hello" at 2
        // leaves "he" here and "llo" in the new node.
        c.setData(d.left(offset));
        return Wrap(second);
    });
}
