#pragma once

#include "platform/xml/DomElement.h"
#include "prolog/LasNode.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class XmlTools;

// Reads one element's outer HTML in a single pass and builds XHTML nodes from
// it: lower-case names in the XHTML namespace, decoded references, implied end
// tags, empty elements never opened, and elements of other namespaces through
// the light node tree. Inline SVG and MathML go into their own namespaces
// with their names' case kept; namespace declarations that XML refuses
// (empty, reserved prefixes, the reserved namespaces) are left out. Markup that nests improperly clears the status flag
// it was given; parsing always goes on to the end.
//
// The open elements are kept on a stack indexed by name and by declared
// prefix, so an end tag, an implied end tag or a namespace lookup costs the
// same however deep the page nests.
class XhtmlTokenizer
{
public:
    XhtmlTokenizer(XmlTools& tools, bool& status);

    // Appends what the text builds to the parent.
    void Run(const QString& text, qrx::xml::DomNode parent);

    // A text the DOM accepts: every character XML cannot hold becomes U+FFFD.
    static QString XmlSafe(QString text);

private:
    enum class Tag { None, Element, Prefixed };

    struct Open
    {
        qrx::xml::DomNode node;
        QString name;
        QStringList prefixes; // declared on this element
    };

    void EmitText(qsizetype end);
    void AppendRaw(qsizetype end);
    void StartTagNamed(qsizetype start, qsizetype end);
    void EndTagNamed(qsizetype start, qsizetype end);
    void AttributeReady();
    void EmitElement();
    void CloseImpliedElements(const QString& name);
    void TrimLineEnds();
    void AppendToCurrent(const qrx::xml::DomNode& node);
    void Push(const qrx::xml::DomNode& node, const QString& name, const QStringList& prefixes);
    void PopTo(int size);
    int NearestOpen(const QString& name) const;
    QString LookupPrefix(const QString& prefix) const;
    bool PrefixBound(const QString& prefix) const;
    QString ResolveEndTagName(const QString& name) const;
    // The namespace an unprefixed element takes inside the current element:
    // SVG and MathML (from their root elements down to their HTML islands),
    // else XHTML.
    QString ForeignNamespaceOf(const QString& lowerName) const;
    bool AppendReference(QStringView name);
    void AppendNumber(qsizetype from, qsizetype to, int base);

    XmlTools& m_tools;
    bool& m_status;

    const QChar* m_s = nullptr;
    qsizetype m_n = 0;
    qsizetype m_textStart = 0;
    QString m_builder;

    std::vector<Open> m_open;
    QHash<QString, QList<int>> m_openByName;
    QHash<QString, QList<QString>> m_prefixScopes;

    bool m_inScript = false;
    Tag m_tag = Tag::None;
    qrx::xml::DomElement m_element;
    qrx::prolog::LasNodePtr m_las;
    bool m_selfClosing = false;
    QString m_attributeName;
    // The attribute's name as written: names in SVG and MathML keep their case.
    QString m_attributeNameAsWritten;
    // The element being read belongs to SVG or MathML.
    bool m_foreign = false;
    QString m_attributeValue;
    bool m_attributeReady = false;
    bool m_tagComplete = false;
    bool m_emitElement = false;
};
