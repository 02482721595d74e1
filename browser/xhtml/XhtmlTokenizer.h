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
    // Also lists, in the order made, the elements the conversion's clean-up
    // works on (param, base, script, frameset under any prefix), so that it
    // need not walk the whole page for them.
    void ListCleanUpElements(std::vector<qrx::xml::DomElement>* into) { m_cleanUpList = into; }

    // A text the DOM accepts: every character XML cannot hold becomes U+FFFD.
    static QString XmlSafe(QString text);

private:
    enum class Tag { None, Element, Prefixed };
    // The namespace of an open element, kept so that the elements inside it
    // need not ask the DOM.
    enum class Space : quint8 { None, Xhtml, Svg, MathMl, Other };

    // What the implied end tags and the stack need of one element name,
    // worked out once per name a page uses.
    struct NameInfo
    {
        QString name;
        bool closesParagraph = false;
        bool pushed = false; // has an end tag: stays open for its content
        int containerCount = 0;
        int containers[3] = {-1, -1, -1};
        bool stopAtTable = false;
    };

    struct Open
    {
        qrx::xml::DomNode node;
        int name = -1;
        Space space = Space::None;
        QStringList prefixes; // declared on this element
    };

    void EmitText(qsizetype end);
    void AppendRaw(qsizetype end);
    void StartTagNamed(qsizetype start, qsizetype end);
    void EndTagNamed(qsizetype start, qsizetype end);
    void AttributeReady();
    void EmitElement();
    void CloseImpliedElements(int name);
    void TrimLineEnds();
    void AppendToCurrent(const qrx::xml::DomNode& node);
    void NoteForCleanUp(const qrx::xml::DomElement& element);
    void Push(const qrx::xml::DomNode& node, int name, const QStringList& prefixes);
    void PopTo(int size);
    int NearestOpen(int name) const;
    QString LookupPrefix(const QString& prefix) const;
    bool PrefixBound(const QString& prefix) const;
    // The namespace the prefix stands for on the current tag: its own
    // declaration first, then the open elements'.
    QString PrefixNamespace(const QString& prefix) const;
    // The current tag has an attribute, written with another prefix, that XML
    // reads as the same name (one namespace, one local name).
    bool HoldsSameExpandedName(const QString& prefix, const QString& localName) const;
    QString ResolveEndTagName(const QString& name) const;
    // The namespace an unprefixed element takes inside the current element:
    // SVG and MathML (from their root elements down to their HTML islands),
    // else XHTML.
    Space ForeignSpaceOf(int lowerName) const;
    static Space SpaceOf(const QString& namespaceUri);
    static const QString& SvgNamespace();
    static const QString& MathMlNamespace();
    // The first reference of a text or value: the text's undecoded length
    // bounds the decoded one, so the builder is sized once.
    void ReserveBuilder(qsizetype from, int state);
    // A copy of a short text that nodes share: white space between tags,
    // class names and link words repeat all over a page, and a copy each
    // would be most of the memory a large page's conversion touches. The
    // table keeps the latest text per slot, so distinct texts cost a slot
    // and never grow it.
    QString Shared(QStringView text);
    // The builder's text, shared when short; the builder starts again empty.
    QString TakeBuilder();
    static constexpr qsizetype kLongestShared = 32;
    bool AppendReference(QStringView name);
    void AppendNumber(qsizetype from, qsizetype to, int base);
    // A new XHTML element without a declaration: a copy of the first one made
    // with that name, which skips checking and looking up the name again.
    qrx::xml::DomElement NewXhtmlElement(int name);

    // Names are numbered as they are first met: the stack, the implied end
    // tags and the element copies work on numbers, and a name read again
    // costs no new string.
    int NameId(QStringView name);
    // The name as written, compared in lower case (ASCII only; other
    // characters go through a full lower-casing).
    int LowerNameId(const QChar* s, qsizetype length);
    const QString& NameOf(int id) const { return m_names[size_t(id)].name; }

    XmlTools& m_tools;
    bool& m_status;

    const QChar* m_s = nullptr;
    qsizetype m_n = 0;
    qsizetype m_textStart = 0;
    QString m_builder;
    std::vector<QString> m_shared;

    std::vector<Open> m_open;
    std::vector<NameInfo> m_names;
    std::vector<int> m_nameSlots;                   // open addressing into m_names; -1 empty
    std::vector<std::vector<int>> m_openByName;     // by name number: where it is open on the stack
    std::vector<qrx::xml::DomElement> m_prototypes; // by name number
    QHash<QString, QList<QString>> m_prefixScopes;
    int m_idP = -1, m_idTable = -1, m_idScript = -1, m_idHtml = -1, m_idParam = -1, m_idBase = -1, m_idFrameset = -1;
    std::vector<qrx::xml::DomElement>* m_cleanUpList = nullptr;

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
