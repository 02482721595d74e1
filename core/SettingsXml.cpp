/*
 * Turns attribute text into strings, integers and Booleans, and empties or searches nodes. Each
 * reader deals with a null element first, then looks the attribute up, parses its text where
 * needed and falls back to the default. Defaults are stored through Write, whose result the
 * readers ignore, so the default is returned even when the DOM refuses to store it.
 */
#include "core/SettingsXml.h"

#include "core/OptionsDictionary.h"

using namespace qrx::xml;

bool SettingsXml::SetAttributeQuietly(DomElement& element, const QString& name, const QString& value)
{
    try {
        element.setAttribute(name, value);
        return true;
    } catch (const DomError&) {
        return false;
    }
}

bool SettingsXml::RemoveChildQuietly(DomNode& parent, const DomNode& child)
{
    try {
        return !parent.removeChild(child).isNull();
    } catch (const DomError&) {
        return false;
    }
}

std::optional<qint32> SettingsXml::ParseLong(const QString& text)
{
    // ToLong makes the rounding and the range check, so "2.5" gives 2 (half to even) and
    // "3000000000" gives no value.
    double number = 0;
    qint32 value = 0;
    if (!OptionsDictionary::ParseNumber(text, &number) || !OptionsDictionary::ToLong(number, &value))
        return std::nullopt;
    return value;
}

std::optional<bool> SettingsXml::ParseBoolean(const QString& text)
{
    // The words are tried before numbers: " true " gives true, "0" gives false and "yes" gives no
    // value.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (!OptionsDictionary::ParseNumber(trimmed, &number))
        return std::nullopt;
    return number != 0.0;
}

namespace {

bool Write(const SettingsXml::AttributeWriter& write, SettingsXml::DomElement& element, const QString& name,
           const QString& value)
{
    // An empty std::function tests as false; calling it would throw.
    return write ? write(element, name, value) : SettingsXml::SetAttributeQuietly(element, name, value);
}

} // namespace

QString SettingsXml::GetAttrString(DomElement element, const QString& name, const QString& defaultValue,
                                   bool writeDefault, const AttributeWriter& write)
{
    if (element.isNull())
        return QString();
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    // An attribute that is present but empty counts as found: its "" is returned and the default
    // is not written.
    if (found)
        return value;
    if (writeDefault)
        Write(write, element, name, defaultValue);
    return defaultValue;
}

bool SettingsXml::GetAttrBoolean(DomElement element, const QString& name, bool defaultValue,
                                 const AttributeWriter& write)
{
    if (element.isNull())
        return false;
    bool found = false;
    const QString value = element.getAttribute(name, &found);
    if (found) {
        if (const std::optional<bool> parsed = ParseBoolean(value))
            return *parsed;
    }
    // Reached also when the attribute is there but unreadable, so a value such as "maybe" is
    // overwritten with the default. Unlike the other two readers, this one has no flag to prevent
    // the write.
    Write(write, element, name, defaultValue ? QStringLiteral("True") : QStringLiteral("False"));
    return defaultValue;
}

qint32 SettingsXml::GetAttrLong(DomElement element, const QString& name, qint32 defaultValue, bool writeDefault,
                                const AttributeWriter& write)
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
        Write(write, element, name, QString::number(defaultValue));
    return defaultValue;
}

void SettingsXml::RemoveAllChildren(DomNode node, const ChildRemover& remove)
{
    if (node.isNull())
        return;
    // The first child is asked for afresh each time, so a remover may return true only when the
    // child has really left its parent; otherwise the loop would not end.
    while (DomNode child = node.firstChild()) {
        const bool removed = remove ? remove(node, child) : RemoveChildQuietly(node, child);
        if (!removed)
            return;
    }
}

SettingsXml::DomElement SettingsXml::FindChildByAttribute(const DomNode& parent, const QString& tag,
                                                          const QString& attribute, const QString& value)
{
    if (parent.isNull())
        return {};
    for (DomNode c = parent.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != tag)
            continue;
        const DomElement e = c.toElement();
        bool found = false;
        const QString v = e.getAttribute(attribute, &found);
        // Testing found as well keeps a search for "" from matching an element that lacks the
        // attribute.
        if (found && v == value)
            return e;
    }
    return {};
}
