/*
 * Turns a NodeImpl tree into a flat run of bytes and back. Encoder walks the tree depth first,
 * ties names to namespace declarations and appends tags, names and values; Decoder reads the same
 * order and links new nodes under the parent it is given. Both keep a list of declarations in
 * scope that grows when an element starts and is cut back when it ends. The bytes are a magic, the
 * number of the marked node, then the content, where an end tag closes an element and a last one
 * the document. A change to what one side writes needs its match on the other.
 */
#include "platform/xml/NodeWire.h"

#include "platform/xml/NodeImpl.h"
#include "platform/xml/WireFormat.h"
#include "platform/xml/WireReader.h"
#include "platform/xml/WireWriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qrx::xml::detail {

namespace {

using namespace wire;

const QString& xmlPrefix()
{
    static const QString p = QStringLiteral("xml");
    return p;
}

// Serves one run: the constructor starts the output and run() moves it away. Scope, node numbers
// and ID values build up from node to node and are not reset.
class Encoder
{
public:
    explicit Encoder(const NodeImpl* mark)
        : m_mark(mark)
    {
        m_w.out.append(kMagic, sizeof kMagic);
        // The mark's number is known only when the walk reaches the node, so a fixed-size place is
        // held here for count() to overwrite. If the mark is not met, kNoMark stays.
        m_markAt = m_w.out.size();
        m_w.u64(kNoMark);
    }

    NodeWire::Encoded run(const NodeImpl* top)
    {
        if (top->type == DomNodeType::Document || top->type == DomNodeType::DocumentFragment
            || top->type == DomNodeType::EntityReference) {
            // top stands for the document of the copy and takes number 0, so a mark on top itself
            // is found too.
            count(top);
            content(top->first);
        } else {
            // Number 0 goes to a document that has no node here: a top element gets 1, its two
            // plain attributes, say, 2 and 3, and its first written child 4.
            count(nullptr); // the document the copy makes
            if (top->type == DomNodeType::Element) {
                // The top element is depth 1; content() adds its own levels to this.
                m_depth = 1;
                element(top);
                content(top->first);
                m_w.byte(kEndChildren);
            } else if (top->type != DomNodeType::Attribute) {
                // An attribute as top is left out: the output is then just the header and the end
                // tag below.
                leaf(top);
            }
        }
        // Closes the document; Decoder::run accepts the bytes only if nothing follows this tag.
        m_w.byte(kEndChildren);
        return {std::move(m_w.out), m_depth, m_marked};
    }

private:
    // Gives the next node its number, which is its place in the written order, so calls must
    // follow that order. A node left out of the bytes must not be counted, or all later numbers
    // would shift.
    void count(const NodeImpl* n)
    {
        // Without a mark m_mark is null, and count(nullptr) would match it but for the first test.
        if (n && n == m_mark) {
            // Found by offset, since appending may have moved the buffer since the place was held.
            std::memcpy(m_w.out.data() + m_markAt, &m_index, sizeof m_index);
            m_marked = true;
        }
        ++m_index;
    }

    // A declaration as Mirror makes it: an empty prefix is none.
    struct Decl
    {
        QString prefix;
        QString uri;
        bool made; // libxml2 has it (it makes none of "xml", nor of an empty default)
    };
    // The declaration a name uses: none, or its prefix and namespace name.
    struct Ref
    {
        bool any = false;
        QString prefix;
        QString uri;
    };

    static bool isDeclaration(const NodeImpl* a) { return a->name->uri == xmlnsNamespaceUri(); }

    void writePrefix(const QString& prefix)
    {
        m_w.byte(prefix.isEmpty() ? 0 : 1);
        if (!prefix.isEmpty())
            m_w.text(prefix);
    }

    void writeRef(const Ref& r)
    {
        m_w.byte(r.any ? 1 : 0);
        if (r.any) {
            writePrefix(r.prefix);
            m_w.text(r.uri);
        }
    }

    // Mirror's resolution: "xml" is the XML namespace; else the innermost declaration of the
    // prefix when it names the same namespace, else one this element has or gets (none when it
    // already declares the prefix otherwise, as libxml2 refuses a second declaration).
    Ref resolve(const QString& prefix, const QString& uri, std::vector<Decl>& own)
    {
        if (uri.isEmpty())
            return {};
        if (prefix == xmlPrefix())
            return {true, prefix, QStringLiteral("http://www.w3.org/XML/1998/namespace")};
        // Innermost first, and the first entry with the prefix decides: an outer p for the wanted
        // name is hidden by an inner p for another, so the search stops there.
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (it->prefix == prefix) {
                if (it->uri == uri && it->made)
                    return {true, prefix, uri};
                break;
            }
        }
        // own also holds what was added for this element's earlier names, so two attributes that
        // need the same new declaration share one.
        for (const Decl& d : own) {
            if (d.prefix == prefix && d.uri == uri)
                return {true, prefix, uri};
        }
        // Say the element declares p as u1 and has an attribute p:a in u2: no second p can be
        // added, so the attribute is written without a namespace.
        for (const Decl& d : own) {
            if (d.prefix == prefix)
                return {};
        }
        // Added to own but not to m_scope: a child that needs the same prefix and name does not
        // find this one and may get a declaration of its own.
        own.push_back({prefix, uri, true});
        return {true, prefix, uri};
    }

    // Writes the start of an element; its children and end tag are left to the caller. The
    // declarations stay on m_scope for the children, and content() cuts them back after an element
    // it opened.
    void element(const NodeImpl* e)
    {
        const QualifiedName* qn = e->name;
        m_w.byte(kElement);
        m_w.text(qn->local);
        count(e);
        const auto& attrs = asElement(e)->attrs;
        std::vector<Decl>& own = m_own;
        own.clear();
        // The declarations are gathered in a pass of their own, since one may stand after the
        // attribute that uses it, and the element's name may need it too.
        for (const NodeImpl* a : attrs) {
            if (!isDeclaration(a))
                continue;
            const QString prefix = a->name->qname == QLatin1String("xmlns") ? QString() : a->name->local;
            // An empty default is not made but still enters m_scope, where it hides an outer one:
            // an unprefixed child in namespace u then gets a new xmlns="u".
            const bool made = prefix.isEmpty() ? !a->value.isEmpty() : prefix != xmlPrefix();
            m_scope.push_back({prefix, a->value, made});
            if (made)
                own.push_back(m_scope.back());
        }
        // All names are resolved before the declarations are written, because resolve() may add to
        // own and the count goes out ahead of the entries.
        const Ref ns = resolve(qn->prefix, qn->uri, own);
        m_refs.clear();
        for (const NodeImpl* a : attrs) {
            // A default declaration does not reach attributes, so one without a prefix has no
            // namespace.
            if (!isDeclaration(a))
                m_refs.push_back(a->name->prefix.isEmpty() ? Ref() : resolve(a->name->prefix, a->name->uri, own));
        }
        m_w.u32(quint32(own.size()));
        for (const Decl& d : own) {
            writePrefix(d.prefix);
            m_w.text(d.uri);
        }
        writeRef(ns);
        m_w.u32(quint32(m_refs.size()));
        size_t i = 0;
        // The same order and the same skips as the pass that filled m_refs, which keeps i in step.
        for (const NodeImpl* a : attrs) {
            if (isDeclaration(a))
                continue;
            m_w.text(a->name->local);
            writeRef(m_refs[i++]);
            m_w.text(a->value);
            // As xmlAddID takes them: a value once, never an empty one.
            bool isId = false;
            if ((a->flags & FlagIsId) && !a->value.isEmpty() && !m_ids.contains(a->value)) {
                m_ids.insert(a->value);
                isId = true;
            }
            m_w.byte(isId ? 1 : 0);
            // Declarations were skipped above and take no number, so a mark on one is not met.
            count(a);
        }
    }

    // Writes a node without children, then counts it. Types not listed, such as a document type,
    // return before count() and take no number.
    void leaf(const NodeImpl* n)
    {
        switch (n->type) {
        case DomNodeType::Text:
            m_w.byte(kText);
            m_w.byte(0);
            m_w.text(n->value);
            break;
        case DomNodeType::CDataSection:
            m_w.byte(kCData);
            m_w.text(n->value);
            break;
        case DomNodeType::Comment:
            m_w.byte(kComment);
            m_w.text(n->value);
            break;
        case DomNodeType::ProcessingInstruction:
            // Directly under the document this target is the XML declaration, not content; it is
            // neither written nor counted.
            if (n->name->qname == xmlPrefix() && n->parent && n->parent->type == DomNodeType::Document)
                return;
            m_w.byte(kPi);
            m_w.text(n->name->qname);
            m_w.text(n->value);
            break;
        default:
            return;
        }
        count(n);
    }

    // The children from `first` on; entity references stand aside for their expansions. A work
    // list instead of recursion: trees may nest deeper than the stack allows.
    void content(const NodeImpl* first)
    {
        // A run of siblings in progress: where to go on, the size m_scope returns to when the run
        // ends, and whether an end tag closes it. The run of an entity reference has no end tag,
        // so its expansion reads as part of the parent's children.
        struct Level
        {
            const NodeImpl* next;
            size_t scopeMark;
            bool element;
        };
        std::vector<Level> levels{{first, m_scope.size(), false}};
        const size_t base = m_depth;
        while (!levels.empty()) {
            // For <a><b/></a> under a document, base is 0 and levels holds three entries while b
            // is open, which gives 2.
            m_depth = std::max(m_depth, base + levels.size() - 1);
            const NodeImpl* c = levels.back().next;
            if (!c) {
                m_scope.resize(levels.back().scopeMark);
                if (levels.back().element)
                    m_w.byte(kEndChildren);
                levels.pop_back();
                continue;
            }
            // Stored before anything is pushed, so that the walk goes on after c once its children
            // are done.
            levels.back().next = c->next;
            if (c->type == DomNodeType::Element) {
                // Taken before element() pushes c's declarations, so that they go when c ends.
                const size_t mark = m_scope.size();
                element(c);
                levels.push_back({c->first, mark, true});
            } else if (c->type == DomNodeType::EntityReference) {
                levels.push_back({c->first, m_scope.size(), false});
            } else {
                leaf(c);
            }
        }
    }

    WireWriter m_w;
    const NodeImpl* m_mark;
    qsizetype m_markAt = 0;
    // The number the next counted node gets.
    quint64 m_index = 0;
    bool m_marked = false;
    size_t m_depth = 0;
    std::vector<Decl> m_scope; // the declarations in scope, innermost last
    std::vector<Decl> m_own;   // the element's, as libxml2 has them
    std::vector<Ref> m_refs;   // its attributes'
    // Covers the whole run: of two ID attributes with the value a7, the first written is flagged
    // and the second is not.
    QSet<QString> m_ids;
};

// Reads what Encoder writes after the header, field by field in the same order. A false or null
// result from a method refuses the bytes and ends the run at once.
class Decoder
{
public:
    Decoder(WireReader& in, DocImpl* doc)
        : m_in(in)
        , m_doc(doc)
    { }

    // One loop serves all depths. parent is the open node, and marks holds the size m_scope had
    // before each open element, so marks is empty exactly when parent is top.
    bool run(NodeImpl* parent)
    {
        NodeImpl* const top = parent;
        std::vector<size_t> marks;
        while (m_in.ok()) {
            const char tag = m_in.byte();
            if (!m_in.ok())
                return false;
            if (tag == kEndChildren) {
                // This end tag closes the document itself; bytes left over after it refuse the
                // whole.
                if (parent == top)
                    return m_in.atEnd();
                m_scope.resize(marks.back());
                marks.pop_back();
                parent = parent->parent;
            } else if (tag == kElement) {
                // Must come before element(), which adds the element's declarations to m_scope.
                marks.push_back(m_scope.size());
                NodeImpl* made = element(parent);
                if (!made)
                    return false;
                parent = made;
            } else if (!leaf(tag, parent, parent == top)) {
                return false;
            }
        }
        return false;
    }

private:
    struct Decl
    {
        bool hasPrefix;
        QString prefix;
        QString href;
    };
    struct Ref
    {
        bool any = false; // a declaration is used at all
        bool hasPrefix = false;
        QString prefix;
        QString href;
    };
    struct PendingAttr
    {
        QString local;
        Ref ns;
        QString value;
        bool isId;
    };

    static bool samePrefix(const Decl& d, bool hasPrefix, const QString& prefix)
    {
        return d.hasPrefix == hasPrefix && (!hasPrefix || d.prefix == prefix);
    }

    bool readPrefix(bool* hasPrefix, QString* prefix)
    {
        *hasPrefix = m_in.byte() != 0;
        if (*hasPrefix)
            *prefix = m_in.string();
        return m_in.ok();
    }

    // A reference resolves as the reader of a libxml2 tree resolves it: "xml" to the XML
    // namespace, else a declaration in scope with its prefix and name, else a new one on the
    // element, whose own declarations begin at `elementScope`.
    bool nsRef(Ref* out, size_t elementScope)
    {
        out->any = m_in.byte() != 0;
        if (!out->any)
            return m_in.ok();
        if (!readPrefix(&out->hasPrefix, &out->prefix))
            return false;
        out->href = m_in.string();
        if (!m_in.ok())
            return false;
        if (out->hasPrefix && out->prefix == xmlPrefix()) {
            // The name read from the bytes is dropped: this prefix has one fixed namespace.
            out->href = QStringLiteral("http://www.w3.org/XML/1998/namespace");
            return true;
        }
        // Prefix and name must both match. An inner declaration of the prefix with another name is
        // passed over, where Encoder::resolve stops.
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (samePrefix(*it, out->hasPrefix, out->prefix) && it->href == out->href)
                return true;
        }
        // The new declaration joins m_scope, so it becomes an attribute of the element and serves
        // its descendants as well.
        return declare({out->hasPrefix, out->prefix, out->href}, elementScope);
    }

    // A declaration on the element whose own begin at `elementScope`; a prefix it declares
    // already refuses the bytes, as libxml2 refuses a second one.
    bool declare(Decl d, size_t elementScope)
    {
        if (d.hasPrefix && d.prefix == xmlPrefix())
            return false;
        // Only the element's own entries are checked: a prefix declared further out may be
        // declared again here.
        for (size_t i = elementScope; i < m_scope.size(); ++i) {
            if (samePrefix(m_scope[i], d.hasPrefix, d.prefix))
                return false;
        }
        m_scope.push_back(std::move(d));
        return true;
    }

    // Interns a name on first use and serves repeats of the same local name, prefix and namespace
    // from m_names.
    const QualifiedName* nameOf(const QString& local, const Ref& ns)
    {
        // NUL parts the fields, as no XML name holds one, and 1 or 2 tells a prefixed name from
        // one in a default namespace: p:x in u is keyed x, 0, 1, p, 0, u, and a plain x just x, 0.
        m_key.clear();
        m_key += local;
        m_key += QChar(0);
        if (ns.any) {
            m_key += ns.hasPrefix ? QChar(1) : QChar(2);
            m_key += ns.prefix;
            m_key += QChar(0);
            m_key += ns.href;
        }
        auto it = m_names.constFind(m_key);
        if (it != m_names.constEnd())
            return it.value();
        QString qname = local;
        QString uri;
        if (ns.any) {
            if (ns.hasPrefix)
                qname = ns.prefix + QLatin1Char(':') + local;
            uri = namespaceHref(ns.href);
        }
        const QualifiedName* q = QualifiedName::intern(qname, uri);
        m_names.insert(m_key, q);
        return q;
    }

    // "a?x=1&#38;y=2" becomes "a?x=1&y=2". m_scope keeps the form that was read, so nsRef compares
    // like with like; the change is made where a node gets the name.
    static QString namespaceHref(QString uri)
    {
        if (uri.contains(QLatin1Char('&')))
            uri.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
        return uri;
    }

    // Reads the whole start of the element before it makes a node, so a refusal here adds nothing
    // to the tree.
    NodeImpl* element(NodeImpl* parent)
    {
        const QString local = m_in.string();
        if (!m_in.ok())
            return nullptr;
        const size_t own = m_scope.size();
        const quint32 defs = m_in.number<quint32>();
        // The count comes from the bytes: no space is reserved by it, and the loop ends once a
        // read fails.
        for (quint32 i = 0; i < defs && m_in.ok(); ++i) {
            Decl d;
            if (!readPrefix(&d.hasPrefix, &d.prefix))
                return nullptr;
            d.href = m_in.string();
            if (!m_in.ok() || !declare(std::move(d), own))
                return nullptr;
        }
        Ref ns;
        if (!nsRef(&ns, own))
            return nullptr;
        const quint32 count = m_in.number<quint32>();
        // Attributes wait here because reading one may still add a declaration through nsRef, and
        // declarations go ahead of them in the list.
        m_pending.clear();
        for (quint32 i = 0; i < count && m_in.ok(); ++i) {
            PendingAttr a;
            a.local = m_in.string();
            if (!m_in.ok() || !nsRef(&a.ns, own))
                return nullptr;
            a.value = m_in.string();
            a.isId = m_in.byte() != 0;
            if (!m_in.ok())
                return nullptr;
            m_pending.push_back(std::move(a));
        }
        if (!m_in.ok())
            return nullptr;

        NodeImpl* e = newNode(m_doc, DomNodeType::Element, nameOf(local, ns), QString());
        linkBefore(parent, e, nullptr);
        // The declarations first, as the reader of a libxml2 tree has them.
        auto& attrs = asElement(e)->attrs;
        // No more declarations can come now, so this is the exact number, and the push_back calls
        // below do not allocate between making a node and storing it.
        attrs.reserve((m_scope.size() - own) + m_pending.size());
        for (size_t i = own; i < m_scope.size(); ++i) {
            const Decl& d = m_scope[i];
            const QString qname = d.hasPrefix ? QStringLiteral("xmlns:") + d.prefix : QStringLiteral("xmlns");
            NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, QualifiedName::intern(qname, xmlnsNamespaceUri()),
                                  namespaceHref(d.href));
            a->parent = e;
            attrs.push_back(a);
        }
        for (PendingAttr& p : m_pending) {
            NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, nameOf(p.local, p.ns), std::move(p.value));
            a->flags = FlagSpecified | (p.isId ? FlagIsId : 0);
            a->parent = e;
            attrs.push_back(a);
        }
        return e;
    }

    bool leaf(char tag, NodeImpl* parent, bool topLevel)
    {
        NodeImpl* n = nullptr;
        switch (tag) {
        case kText: {
            // The byte Encoder::leaf writes after the tag; it has to be read past to reach the
            // text.
            m_in.byte();
            QString text = m_in.string();
            if (!m_in.ok())
                return false;
            // Dropped only after it is read, so the reader stands at the next tag. Blank text
            // inside an element stays.
            if (topLevel && names::isWhitespaceOnly(text))
                return true;
            n = newNode(m_doc, DomNodeType::Text, nullptr, std::move(text));
            break;
        }
        case kCData:
        case kComment: {
            QString text = m_in.string();
            if (!m_in.ok())
                return false;
            n = newNode(m_doc, tag == kCData ? DomNodeType::CDataSection : DomNodeType::Comment, nullptr,
                        std::move(text));
            break;
        }
        case kPi: {
            const QString target = m_in.string();
            QString data = m_in.string();
            if (!m_in.ok())
                return false;
            n = newNode(m_doc, DomNodeType::ProcessingInstruction, QualifiedName::intern(target, QString()),
                        std::move(data));
            break;
        }
        default:
            return false;
        }
        // With no node to stand before, n goes last, which keeps the written order.
        linkBefore(parent, n, nullptr);
        return true;
    }

    WireReader& m_in;
    DocImpl* m_doc;
    // Innermost last; declare() adds to it and run() cuts it back when an element ends.
    std::vector<Decl> m_scope;
    std::vector<PendingAttr> m_pending;
    QHash<QString, const QualifiedName*> m_names;
    QString m_key;
};

} // namespace

NodeWire::Encoded NodeWire::encode(const NodeImpl* top, const NodeImpl* mark)
{
    return Encoder(mark).run(top);
}

bool NodeWire::decode(const QByteArray& bytes, NodeImpl* parent)
{
    // The length is tested first, as memcmp would read past the end of shorter input.
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    WireReader in(bytes.constData() + sizeof kMagic, bytes.constData() + bytes.size());
    // Has to be read although it is not used, since the content starts after it.
    in.number<quint64>(); // a result marks nothing
    return Decoder(in, parent->doc).run(parent);
}

} // namespace qrx::xml::detail
