#pragma once

#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentViewServices.h"
#include "document/DocumentWindowServices.h"
#include "document/Documents.h"
#include "document/XmlTools.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "platform/xml/DomNodeList.h"

#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace doctest {

using namespace qrx::xml;

// A short readable label of a node: element and PI names, quoted character
// data, "#doc", "#frag", "-" for no node.
inline QString Label(const DomNode& n)
{
    if (n.isNull())
        return QStringLiteral("-");
    switch (n.nodeType()) {
    case DomNodeType::Element:
        return n.nodeName();
    case DomNodeType::Text:
        return QLatin1Char('\'') + n.nodeValue() + QLatin1Char('\'');
    case DomNodeType::Comment:
        return QStringLiteral("!") + n.nodeValue();
    case DomNodeType::CDataSection:
        return QStringLiteral("[") + n.nodeValue() + QLatin1Char(']');
    case DomNodeType::ProcessingInstruction:
        return QStringLiteral("?") + n.nodeName();
    case DomNodeType::Attribute:
        return QLatin1Char('@') + n.nodeName();
    case DomNodeType::Document:
        return QStringLiteral("#doc");
    case DomNodeType::DocumentFragment:
        return QStringLiteral("#frag");
    default:
        return n.nodeName();
    }
}

// The shape of a tree: labels, children in brackets.
inline QString Shape(const DomNode& n)
{
    QString out = Label(n);
    if (n.hasChildNodes()) {
        out += QLatin1Char('(');
        bool first = true;
        for (DomNode c = n.firstChild(); c; c = c.nextSibling()) {
            if (!first)
                out += QLatin1Char(' ');
            out += Shape(c);
            first = false;
        }
        out += QLatin1Char(')');
    }
    return out;
}

// Files of a test: written whole, read whole ("" when missing), and the
// names in a folder, hidden ones too.
inline void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A view that writes down every update it gets, in a readable form.
class RecordingView : public DocumentViewServices
{
public:
    QStringList log;
    int captions = 0;

    void RefreshCaption() override { ++captions; }
    void UpdateNodeValue(const DomNode& node) override { log << "value " + Label(node); }
    void UpdateReplacedNode(const DomNode& o, const DomNode& n, const DomNode& p, const DomNode& prev,
                            const DomNode& next) override
    {
        log << QStringLiteral("replaced %1 by %2 in %3 between %4,%5")
                   .arg(Label(o), Label(n), Label(p), Label(prev), Label(next));
    }
    void UpdateRemovedNode(const DomNode& node, const DomNode& parent) override
    {
        log << QStringLiteral("removed %1 from %2").arg(Label(node), Label(parent));
    }
    void UpdateInsertedNode(const DomNode& node, const DomNode& parent, const DomNode& ref) override
    {
        log << QStringLiteral("inserted %1 in %2 before %3").arg(Label(node), Label(parent), Label(ref));
    }
    void UpdateInsertedAttribute(const DomNode& a, const DomNode& e) override
    {
        log << QStringLiteral("attribute %1 on %2").arg(Label(a), Label(e));
    }
    void UpdateChildPlaceholders(const DomNode& e, const DomNode&) override
    {
        log << QStringLiteral("placeholders %1").arg(Label(e));
    }
    void UpdateWholeDocument() override { log << QStringLiteral("whole"); }
};

// A view that keeps its own copy of the tree, built only from what it is
// told, the way the document window renders: a node it is told about is
// rendered from the tree as it stands at that moment. After any command the
// copy must equal the tree, or the views would be out of step.
class MirrorView : public DocumentViewServices
{
public:
    explicit MirrorView(const DomDocument& dom)
        : m_dom(dom)
    {
        Rebuild();
    }

    QString Rendered() const { return RenderedShape(m_dom); }
    bool InStep() const { return Rendered() == Shape(m_dom); }

    void RefreshCaption() override { }
    void UpdateNodeValue(const DomNode& node) override { m_values[node.identity()] = node.nodeValue(); }
    void UpdateReplacedNode(const DomNode& o, const DomNode& n, const DomNode& p, const DomNode& prev,
                            const DomNode& next) override
    {
        auto& list = m_children[p.identity()];
        const auto at = std::find(list.begin(), list.end(), o);
        if (at == list.end())
            return;
        if (n.nodeType() != DomNodeType::DocumentFragment) {
            *at = n;
            Render(n);
            return;
        }
        list.erase(at);
        auto pos = prev ? std::find(list.begin(), list.end(), prev) + 1 : list.begin();
        for (DomNode c = prev ? prev.nextSibling() : p.firstChild(); c && c != next; c = c.nextSibling()) {
            Render(c);
            pos = list.insert(pos, c) + 1;
        }
    }
    void UpdateRemovedNode(const DomNode& node, const DomNode& parent) override
    {
        auto& list = m_children[parent.identity()];
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
    }
    void UpdateInsertedNode(const DomNode& node, const DomNode& parent, const DomNode&) override
    {
        // Rendered in its place: before the next sibling the view shows.
        auto& list = m_children[parent.identity()];
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
        Render(node);
        DomNode next = node.nextSibling();
        while (next && std::find(list.begin(), list.end(), next) == list.end())
            next = next.nextSibling();
        list.insert(next ? std::find(list.begin(), list.end(), next) : list.end(), node);
    }
    void UpdateInsertedAttribute(const DomNode&, const DomNode&) override { }
    void UpdateChildPlaceholders(const DomNode&, const DomNode&) override { }
    void UpdateWholeDocument() override { Rebuild(); }

private:
    void Rebuild()
    {
        m_children.clear();
        m_values.clear();
        Render(m_dom);
    }
    void Render(const DomNode& n)
    {
        m_values[n.identity()] = n.nodeValue();
        auto& list = m_children[n.identity()];
        list.clear();
        for (DomNode c = n.firstChild(); c; c = c.nextSibling()) {
            list.push_back(c);
            Render(c);
        }
    }
    QString RenderedShape(const DomNode& n) const
    {
        // Labels from the rendered values, so a missed value update shows.
        DomNode probe = n;
        QString out = Label(probe);
        const QString value = m_values.value(n.identity());
        if (n.hasNodeValue() && value != n.nodeValue())
            out = QStringLiteral("{stale ") + value + QLatin1Char('}');
        const auto it = m_children.find(n.identity());
        if (it != m_children.end() && !it->second.empty()) {
            out += QLatin1Char('(');
            bool first = true;
            for (const DomNode& c : it->second) {
                if (!first)
                    out += QLatin1Char(' ');
                out += RenderedShape(c);
                first = false;
            }
            out += QLatin1Char(')');
        }
        return out;
    }

    DomDocument m_dom;
    // References into the map stay valid while it grows.
    std::unordered_map<quint64, std::vector<DomNode>> m_children;
    QHash<quint64, QString> m_values;
};

// The main window as documents see it.
class RecordingWindow : public DocumentWindowServices
{
public:
    int viewIds = 0;
    int undoRedoRefreshes = 0;
    int transformPaneRefreshes = 0;
    QString NextViewId() override { return QStringLiteral("v") + QString::number(++viewIds); }
    void UpdateUndoRedoState() override { ++undoRedoRefreshes; }
    void RefreshTransformPane() override { ++transformPaneRefreshes; }
    int savesAs = 0; // Save As offered to the user
    bool SaveViewAs(DocumentViewServices*) override
    {
        ++savesAs;
        return false;
    }
    // The please-wait window: what was asked of it, and the Cancel it would call
    // (`onCancelSet` runs when one is given).
    QStringList waits;
    std::function<void()> pleaseWaitCancel;
    std::function<void()> onCancelSet;
    void ShowPleaseWait() override { waits << QStringLiteral("show"); }
    void HidePleaseWait() override { waits << QStringLiteral("hide"); }
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        waits << (onCancel ? QStringLiteral("cancel") : QStringLiteral("cancel none"));
        pleaseWaitCancel = std::move(onCancel);
        if (pleaseWaitCancel && onCancelSet)
            onCancelSet();
    }
};

// A controller, options and a main window for each test; the shared toolkit
// and document list are fresh too.
class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>();
        GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
        DocumentGlobals::Reset();
        DocumentGlobals::gFrmMain = &window;
    }
    void TearDown() override
    {
        DocumentGlobals::Reset();
        GlobalModule::gOptions.reset();
        GlobalModule::gManager.reset();
    }

    Manager& manager() { return *GlobalModule::gManager; }
    OptionsDictionary& options() { return *GlobalModule::gOptions; }
    XmlTools& tools() { return DocumentGlobals::Tools(); }

    // A document holding the parsed text, with a recording view attached.
    std::shared_ptr<Document> NewDocument(const QString& text)
    {
        auto doc = std::make_shared<Document>();
        DomDocument dom = doc->DomDocument();
        EXPECT_TRUE(dom.loadXML(text)) << dom.parseError().reason.toStdString();
        return doc;
    }

    static QString Xml(const std::shared_ptr<Document>& doc) { return doc->DomDocument().xml(); }

    // The first node the XPath finds.
    static DomNode At(const std::shared_ptr<Document>& doc, const QString& xpath)
    {
        DomNode n = doc->DomDocument().selectSingleNode(xpath);
        EXPECT_FALSE(n.isNull()) << xpath.toStdString();
        return n;
    }

    RecordingWindow window;
};

} // namespace doctest
