// The transform's trees go to the worker and come back as wire bytes written straight from the
// editor's nodes and read straight into them. They must be exactly what the libxml2 copy of the
// same tree gives: the worker sees the tree the editor has, and the editor gets the result the
// worker made.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/Mirror.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/NodeWire.h"
#include "platform/xml/Loader.h"
#include "platform/xml/TreeWire.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace qrx::xml;
using namespace qrx::xml::detail;

namespace {

// Every node with its kind, name, namespace, value and flags, attributes before children.
void dump(const NodeImpl* n, QString& out, int depth)
{
    out += QString(depth * 2, QLatin1Char(' ')) + QString::number(int(n->type));
    if (n->name)
        out += QLatin1Char(' ') + n->name->qname + QLatin1Char('{') + n->name->uri + QLatin1Char('}');
    out += QLatin1Char('=') + n->value + QLatin1Char('/') + QString::number(n->flags) + QLatin1Char('\n');
    if (n->type == DomNodeType::Element) {
        for (const NodeImpl* a : asElement(n)->attrs)
            dump(a, out, depth + 1);
    }
    for (const NodeImpl* c = n->first; c; c = c->next)
        dump(c, out, depth + 1);
}

// Where two byte strings part, with the bytes from a little before it.
std::string whereTheyPart(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return {};
    const qsizetype from = std::max<qsizetype>(0, i - 24);
    return "at byte " + std::to_string(i) + ": " + a.mid(from, 40).toPercentEncoding().toStdString() + " | "
           + b.mid(from, 40).toPercentEncoding().toStdString();
}

QString dumpChildren(const DomNode& parent)
{
    QString out;
    for (const NodeImpl* c = parent.impl()->first; c; c = c->next)
        dump(c, out, 0);
    return out;
}

DomDocument fixture()
{
    DomDocument doc = DomDocument::create();
    doc.setValidateOnParse(false);
    EXPECT_TRUE(doc.loadXML(
        "<?xml version='1.0'?><!DOCTYPE r [<!ATTLIST a id ID #IMPLIED><!ENTITY e '<i>ent</i> text'>]>"
        "<?top pi?><r xmlns='urn:d' xmlns:p='urn:p' xml:lang='fr'><a id='x1' p:k='v'>t1<![CDATA[c<d]]><!--c--></a>"
        "<a id='x1'/><a id=''/><p:b xmlns:p='urn:q'><p:c p:k='w'/></p:b><n xmlns=''><m/></n>&e;</r>"))
        << doc.parseError().reason.toStdString();
    // Names the tree holds without a declaration in scope, as the DOM lets a program make them.
    DomElement r = doc.documentElement();
    DomElement z = doc.createNode(DomNodeType::Element, "q:z", "urn:z").toElement();
    z.setAttributeNode(doc.createNode(DomNodeType::Attribute, "s:t", "urn:s").toAttribute());
    z.setAttribute("plain", "1");
    z.appendChild(doc.createNode(DomNodeType::Element, "q:y", "urn:other"));
    r.appendChild(z);
    return doc;
}

} // namespace

// The bytes, the depth and whether the mark was met equal those of Mirror's copy written by
// TreeWire, for every kind of top and of mark.
TEST(NodeWire, EncodesAsTheLibxmlCopyOfTheSameTree)
{
    DomDocument doc = fixture();
    DomNode r = doc.documentElement();
    DomDocumentFragment fragment = doc.createDocumentFragment();
    fragment.appendChild(r.firstChild().cloneNode(true));
    fragment.appendChild(doc.createTextNode("between"));
    fragment.appendChild(doc.createComment("last"));
    DomNode detached = r.cloneNode(true);
    const struct
    {
        const char* what;
        DomNode top;
        DomNode mark;
    } cases[] = {
        {"the document", doc, doc},
        {"no mark", doc, DomNode()},
        {"the root", doc, r},
        {"an attribute in a namespace", doc, doc.selectSingleNode("//*[@id='x1'][1]/@*[local-name()='k']")},
        {"a text", doc, doc.selectSingleNode("//*[local-name()='a'][1]/text()")},
        {"a CDATA section", doc, r.firstChild().childNodes().item(1)},
        {"an element in an undeclaring element", doc, doc.selectSingleNode("//*[local-name()='m']")},
        {"an entity reference's content", doc, doc.selectSingleNode("//*[local-name()='i']")},
        {"an entity reference itself", doc, r.childNodes().item(5)},
        {"a namespace declaration", doc, r.attributes().getNamedItem("xmlns:p")},
        {"the document's xml declaration", doc, doc.firstChild()},
        {"a name declared nowhere", doc, r.lastChild()},
        {"a detached element", detached, detached},
        {"inside a detached element", detached, detached.firstChild().firstChild()},
        {"a fragment", fragment, fragment.lastChild()},
        {"a detached text", doc.createTextNode("alone"), DomNode()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeImpl* top = Mirror::topOf(c.top.impl());
        const NodeImpl* mark = c.mark.isNull() ? nullptr : c.mark.impl();
        Mirror mirror(top, mark);
        xmlNodePtr found = mark ? mirror.find(mark) : nullptr;
        const NodeWire::Encoded e = NodeWire::encode(top, mark);
        EXPECT_EQ(whereTheyPart(e.bytes, TreeWire::encode(mirror.doc(), found)), "");
        EXPECT_EQ(e.depth, mirror.depth());
        EXPECT_EQ(e.marked, found != nullptr);
    }
}

// Trees as libxml2 and a transform make them: the nodes read straight from the bytes equal those
// converted from TreeWire's decode, top-level blank text left out as the conversion does.
TEST(NodeWire, DecodesAsTheConversionOfTheLibxmlTree)
{
    const std::function<xmlDocPtr()> trees[] = {
        [] {
            const char text[] = "<r xmlns:p='urn:p' xml:space='preserve'><p:a p:x='1' xmlns:p2='urn:p'> </p:a>"
                                "<b xmlns='urn:d'><c xmlns=''/><![CDATA[x]]><?t d?><!--m--></b></r>";
            return xmlReadMemory(text, int(sizeof text - 1), nullptr, nullptr, 0);
        },
        [] {
            // A result whose element uses a declaration made on its sibling, and a blank text
            // and a comment beside the root.
            xmlDocPtr d = xmlNewDoc(BAD_CAST "1.0");
            xmlNodePtr root = xmlNewDocNode(d, nullptr, BAD_CAST "out", nullptr);
            xmlDocSetRootElement(d, root);
            xmlNodePtr a = xmlNewChild(root, nullptr, BAD_CAST "a", nullptr);
            xmlNsPtr ns = xmlNewNs(a, BAD_CAST "urn:a&#38;b", BAD_CAST "q");
            xmlSetNs(a, ns);
            xmlNodePtr b = xmlNewChild(root, nullptr, BAD_CAST "b", nullptr);
            xmlSetNs(b, ns);
            xmlNewNsProp(b, ns, BAD_CAST "at", BAD_CAST "v");
            xmlAttrPtr id = xmlNewProp(b, BAD_CAST "id", BAD_CAST "k");
            xmlAddID(nullptr, d, BAD_CAST "k", id);
            xmlAddPrevSibling(root, xmlNewDocText(d, BAD_CAST "\n  "));
            xmlAddNextSibling(root, xmlNewDocComment(d, BAD_CAST "after"));
            return d;
        },
    };
    for (const auto& make : trees) {
        xmlDocPtr tree = make();
        ASSERT_NE(tree, nullptr);
        const QByteArray bytes = TreeWire::encode(tree);
        xmlFreeDoc(tree);
        DomDocument out = DomDocument::create();
        DomDocumentFragment direct = out.createDocumentFragment();
        DomDocumentFragment converted = out.createDocumentFragment();
        ASSERT_TRUE(NodeWire::decode(bytes, direct.impl()));
        xmlDocPtr decoded = TreeWire::decode(bytes);
        ASSERT_NE(decoded, nullptr);
        appendConverted(converted.impl(), decoded, false);
        xmlFreeDoc(decoded);
        EXPECT_EQ(dumpChildren(direct).toStdString(), dumpChildren(converted).toStdString());
        EXPECT_FALSE(dumpChildren(direct).isEmpty());
    }
    DomDocument out = DomDocument::create();
    DomDocumentFragment f = out.createDocumentFragment();
    EXPECT_FALSE(NodeWire::decode("QXT1", f.impl()));
    EXPECT_FALSE(NodeWire::decode("not the wire", f.impl()));
}
