/*
 * Writes a node's value through Apply, which Execute gives the new value and Undo the stored old
 * one.
 */
#include "document/CmdSetNodeValue.h"

#include "document/XmlTools.h"

using qrx::xml::DomError;
using qrx::xml::DomNodeType;

bool CmdSetNodeValue::Applicable() const
{
    if (XmlNode.isNull() || !XmlNode.hasNodeValue())
        return false;
    // An attribute has no parent node even when attached, so only the other kinds must have one.
    return XmlNode.nodeType() == DomNodeType::Attribute || !XmlNode.parentNode().isNull();
}

bool CmdSetNodeValue::Apply(const QString& value)
{
    TreeEdit edit = BeginEdit();
    try {
        edit.SetNodeValue(XmlNode, value);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    edit.NotifyNodeValueChanged(XmlNode);
    return edit.Commit();
}

bool CmdSetNodeValue::Execute()
{
    if (!Applicable())
        return false;
    const QString current = XmlNode.nodeValue();
    if (!Apply(XmlNodeValue))
        return false;
    // Stored only after success: a refused value leaves the undo value as it was.
    m_oldValue = current;
    return true;
}

bool CmdSetNodeValue::Undo()
{
    if (!Applicable())
        return false;
    return Apply(m_oldValue);
}
