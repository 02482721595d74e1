#include "document/XmlTools.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace qrx::xml;

namespace {

// Parses a number the way the stores always wrote them (C locale), then as
// the user's locale writes it; group separators are never accepted.
std::optional<double> ParseNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (QLocale locale : {QLocale::c(), QLocale::system()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double value = locale.toDouble(trimmed, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint32> XmlTools::ParseLong(const QString& text)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    // Round half to even, as the stores' readers always did.
    const double rounded = std::nearbyint(*number);
    if (rounded < double(std::numeric_limits<qint32>::min())
        || rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

std::optional<bool> XmlTools::ParseBoolean(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ParseNumber(trimmed);
    if (!number)
        return std::nullopt;
    return *number != 0.0;
}

XmlTools::DomElement XmlTools::GetOrAddChildElement(const DomNode& node, const QString& name,
                                                    bool create)
{
    if (node.isNull())
        return DomElement();
    // Only a plain name may become the XPath step: anything else would select
    // something other than a child of that name.
    if (IsQName(name)) {
        const DomNode hit = SelectSingleNode(node, name);
        if (hit && hit.nodeType() == DomNodeType::Element)
            return hit.toElement();
    }
    if (!create)
        return DomElement();
    const DomElement element = CreateElement(name, QString(), false);
    if (element.isNull())
        return DomElement();
    const DomNode appended = AppendChild(node, element);
    return appended ? appended.toElement() : DomElement();
}

XmlTools::DomElement XmlTools::GetOrAddChildElementByAttr(const DomNode& node,
                                                          const QString& elementName,
                                                          const QString& attributeName,
                                                          const QString& attributeValue, bool create)
{
    if (node.isNull())
        return DomElement();
    if (IsQName(elementName) && IsQName(attributeName)) {
        const DomNode hit = SelectSingleNode(node, elementName + QStringLiteral("[@") + attributeName
                                                       + QLatin1Char('=') + XPathLiteral(attributeValue)
                                                       + QLatin1Char(']'));
        if (hit)
            return hit.nodeType() == DomNodeType::Element ? hit.toElement() : DomElement();
    }
    if (!create)
        return DomElement();
    DomElement element = CreateElement(elementName, QString(), false);
    if (element.isNull() || !SetAttribute(element, attributeName, attributeValue))
        return DomElement();
    const DomNode appended = AppendChild(node, element);
    return appended ? appended.toElement() : DomElement();
}

XmlTools::DomElement XmlTools::GetOrAddDocumentElement(DomDocument document, const QString& name,
                                                       bool withNamespace, const QString& namespaceUri)
{
    if (document.isNull())
        return DomElement();
    const DomElement existing = document.documentElement();
    if (existing)
        return existing;
    DomElement element = CreateElement(name, namespaceUri, withNamespace);
    if (element.isNull())
        return DomElement();
    if (withNamespace) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        const QString declaration = colon < 0 ? QStringLiteral("xmlns")
                                              : QStringLiteral("xmlns:") + name.left(colon);
        SetAttribute(element, declaration, namespaceUri);
    }
    const DomNode appended = AppendChild(document, element);
    return appended ? appended.toElement() : DomElement();
}

QString XmlTools::GetAttrString(DomElement element, const QString& name, const QString& defaultValue,
                                bool writeDefault)
{
    if (element.isNull())
        return QString();
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    if (found)
        return value;
    if (writeDefault)
        SetAttribute(element, name, defaultValue);
    return defaultValue;
}

bool XmlTools::GetAttrBoolean(DomElement element, const QString& name, bool defaultValue)
{
    if (element.isNull())
        return false;
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    if (found) {
        if (const std::optional<bool> parsed = ParseBoolean(value))
            return *parsed;
    }
    SetAttribute(element, name, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return defaultValue;
}

qint32 XmlTools::GetAttrLong(DomElement element, const QString& name, qint32 defaultValue,
                             bool writeDefault)
{
    if (element.isNull())
        return 0;
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    if (found) {
        if (const std::optional<qint32> parsed = ParseLong(value))
            return *parsed;
    }
    if (writeDefault)
        SetAttribute(element, name, QString::number(defaultValue));
    return defaultValue;
}

void XmlTools::RemoveAllChildren(DomNode node)
{
    if (node.isNull())
        return;
    // A child the DOM will not let go (a read-only subtree) ends the loop
    // instead of repeating the refusal forever.
    while (DomNode child = node.firstChild()) {
        if (RemoveChild(node, child).isNull())
            return;
    }
}
