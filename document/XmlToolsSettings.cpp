/*
 * Finds or creates the elements that hold settings, and reads their attributes with defaults. The
 * get-or-add methods share one course: look for an existing element, otherwise create one, and
 * append it last, with a null element as the answer when a step is refused. Parsing and attribute
 * access are left to SettingsXml, which receives callbacks so that its changes to the tree run
 * through this object's SetAttribute and RemoveChild.
 */
#include "document/XmlTools.h"

#include "core/SettingsXml.h"

using namespace qrx::xml;

std::optional<qint32> XmlTools::ParseLong(const QString& text)
{
    return SettingsXml::ParseLong(text);
}

std::optional<bool> XmlTools::ParseBoolean(const QString& text)
{
    return SettingsXml::ParseBoolean(text);
}

SettingsXml::AttributeWriter XmlTools::SettingsAttributeWriter()
{
    // The writer captures this, so it must not outlive the object. The accessors below build a
    // fresh one for each call.
    return [this](DomElement& element, const QString& name, const QString& value) {
        return SetAttribute(element, name, value);
    };
}

XmlTools::DomElement XmlTools::GetOrAddChildElement(const DomNode& node, const QString& name, bool create)
{
    if (node.isNull())
        return DomElement();
    // Only a plain name may become the XPath step: anything else would select
    // something other than a child of that name.
    if (IsQName(name)) {
        // A failed or empty selection is not final: control falls through to creation when create
        // is set.
        const DomNode hit = SelectSingleNode(node, name);
        if (hit && hit.nodeType() == DomNodeType::Element)
            return hit.toElement();
    }
    if (!create)
        return DomElement();
    const DomElement element = CreateElement(name, QString(), false);
    if (element.isNull())
        return DomElement();
    // The node returned by AppendChild is handed on, so a refused append gives a null element and
    // not a detached one.
    const DomNode appended = AppendChild(node, element);
    return appended ? appended.toElement() : DomElement();
}

XmlTools::DomElement XmlTools::GetOrAddChildElementByAttr(const DomNode& node, const QString& elementName,
                                                          const QString& attributeName, const QString& attributeValue,
                                                          bool create)
{
    if (node.isNull())
        return DomElement();
    if (IsQName(elementName) && IsQName(attributeName)) {
        // For element item, attribute key and value a the expression is item[@key="a"].
        // XPathLiteral picks the quoting, so quotes inside the value can't end the literal early.
        const DomNode hit = SelectSingleNode(node, elementName + QStringLiteral("[@") + attributeName + QLatin1Char('=')
                                                       + XPathLiteral(attributeValue) + QLatin1Char(']'));
        if (hit)
            return hit.nodeType() == DomNodeType::Element ? hit.toElement() : DomElement();
    }
    if (!create)
        return DomElement();
    DomElement element = CreateElement(elementName, QString(), false);
    // The attribute is set before the element is appended, so a refused attribute leaves the tree
    // unchanged.
    if (element.isNull() || !SetAttribute(element, attributeName, attributeValue))
        return DomElement();
    const DomNode appended = AppendChild(node, element);
    return appended ? appended.toElement() : DomElement();
}

XmlTools::DomElement XmlTools::GetOrAddDocumentElement(DomDocument document, const QString& name, bool withNamespace,
                                                       const QString& namespaceUri)
{
    if (document.isNull())
        return DomElement();
    const DomElement existing = document.documentElement();
    // An existing document element is returned whatever its name or namespace; name and
    // namespaceUri matter only for an empty document.
    if (existing)
        return existing;
    DomElement element = CreateElement(name, namespaceUri, withNamespace);
    if (element.isNull())
        return DomElement();
    if (withNamespace) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        // The prefix decides which declaration is written: for a:root the colon is at 1 and the
        // result is xmlns:a, while plain root gets xmlns.
        const QString declaration = colon < 0 ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + name.left(colon);
        SetAttribute(element, declaration, namespaceUri);
    }
    const DomNode appended = AppendChild(document, element);
    return appended ? appended.toElement() : DomElement();
}

// The settings helpers are shared with the controller's accessors; here every
// attribute write and removal goes through the toolkit, so that a refusal lands in
// the last result.

QString XmlTools::GetAttrString(DomElement element, const QString& name, const QString& defaultValue, bool writeDefault)
{
    return SettingsXml::GetAttrString(element, name, defaultValue, writeDefault, SettingsAttributeWriter());
}

bool XmlTools::GetAttrBoolean(DomElement element, const QString& name, bool defaultValue)
{
    // There is no writeDefault flag to pass here, unlike in the string and long accessors.
    return SettingsXml::GetAttrBoolean(element, name, defaultValue, SettingsAttributeWriter());
}

qint32 XmlTools::GetAttrLong(DomElement element, const QString& name, qint32 defaultValue, bool writeDefault)
{
    return SettingsXml::GetAttrLong(element, name, defaultValue, writeDefault, SettingsAttributeWriter());
}

void XmlTools::RemoveAllChildren(DomNode node)
{
    // RemoveChild returns a null node when it fails; the callback turns that into false, so the
    // helper can tell a refusal from a removal.
    SettingsXml::RemoveAllChildren(
        node, [this](DomNode& parent, const DomNode& child) { return !RemoveChild(parent, child).isNull(); });
}
