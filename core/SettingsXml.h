#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>
#include <optional>

// The one implementation of the settings-file helpers: reading attributes as
// text, integers and Booleans with their defaults written back, emptying a
// node, and finding a child element by an attribute. The controller's app.xml
// accessors use them directly; the XML toolkit's settings helpers forward to
// them with writers that record a refusal in the toolkit's last result.
// Numbers are read in the C locale first, then in the user's, never with group
// separators, so a file written under one locale reads back under any other.
class SettingsXml
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;

    // Writes one attribute; false when the DOM refused it.
    using AttributeWriter = std::function<bool(DomElement&, const QString&, const QString&)>;
    // Takes one child out of its parent; false when the DOM refused it.
    using ChildRemover = std::function<bool(DomNode&, const DomNode&)>;

    // The writer and remover used when none is given: a refusal is dropped.
    static bool SetAttributeQuietly(DomElement& element, const QString& name, const QString& value);
    static bool RemoveChildQuietly(DomNode& parent, const DomNode& child);

    // Blanks around the text allowed; a fraction rounds half to even. Empty when
    // the text is no number or lies outside the 32-bit range.
    static std::optional<qint32> ParseLong(const QString& text);
    // "True" or "False" in any case, or a number (non-zero is true).
    static std::optional<bool> ParseBoolean(const QString& text);

    // "" for no element; the attribute's text; when missing, the default, also
    // written when asked.
    static QString GetAttrString(DomElement element, const QString& name, const QString& defaultValue,
                                 bool writeDefault, const AttributeWriter& write = {});
    // false for no element; when missing or no Boolean, the default, written as
    // "True" or "False".
    static bool GetAttrBoolean(DomElement element, const QString& name, bool defaultValue,
                               const AttributeWriter& write = {});
    // 0 for no element; when missing or no 32-bit integer, the default, written as
    // decimal text when asked.
    static qint32 GetAttrLong(DomElement element, const QString& name, qint32 defaultValue, bool writeDefault,
                              const AttributeWriter& write = {});

    // Removes every child, first child first; a child the DOM will not let go
    // ends the loop instead of repeating the refusal.
    static void RemoveAllChildren(DomNode node, const ChildRemover& remove = {});

    // The first child element named `tag` whose attribute `attribute` is present
    // and equals `value`, compared exactly; no XPath, so any value is found.
    static DomElement FindChildByAttribute(const DomNode& parent, const QString& tag, const QString& attribute,
                                           const QString& value);
};
