#pragma once

// A table of commands on a view's selection: each case opens a document,
// selects a node, runs one operation and checks its result, the document
// text, where the selection went, the status text and the view against a
// fresh render; then undoes and redoes the steps it recorded.
#include "ViewTestSupport.h"

#include "core/UiTextNames.h"
#include "platform/xml/DomElement.h"

#include <QRegularExpression>

#include <cctype>
#include <functional>
#include <optional>
#include <string>

namespace viewtest {

using ViewOp = std::function<bool(frmView&)>;

struct CommandCase
{
    const char* name;
    const char* doc;    // the document
    const char* select; // XPath of the node to select; "" selects nothing
    ViewOp run;
    bool ok;
    const char* after;                  // the document afterwards; null: unchanged; "=": exactly this text
    const char* selected;               // XPath of the selection afterwards; "" none
    std::optional<UiTextId> statusText; // UI text of the status message; none: no message
    int steps = -1;                     // undo steps recorded; -1: one when it succeeds
};

inline void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

// The document's text as the DOM writes it, so that expectations can be
// written compactly.
inline QString Canon(const QString& xml)
{
    qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
    dom.setPreserveWhiteSpace(true);
    // A document without an element (after deleting it) is written as the
    // DOM writes one: parsed with a stand-in element that is then removed.
    const bool rootless = !xml.contains(QRegularExpression(QStringLiteral("<[A-Za-z]")));
    EXPECT_TRUE(dom.loadXML(rootless ? xml + QStringLiteral("<q/>") : xml)) << xml.toStdString();
    if (rootless)
        dom.removeChild(dom.documentElement());
    return dom.xml();
}

inline std::string CommandCaseName(const ::testing::TestParamInfo<CommandCase>& info)
{
    std::string out;
    for (const char* p = info.param.name; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

struct CommandTable : StatusFixture, ::testing::WithParamInterface<CommandCase>
{
    // XPath does not see namespace declarations: "/path/@xmlns:p" is found
    // on the element by name.
    DomNode Find(const char* path) const
    {
        const QString xpath = QString::fromUtf8(path);
        const qsizetype at = xpath.indexOf(QStringLiteral("/@xmlns"));
        if (at < 0)
            return Select(xpath);
        return Select(xpath.left(at)).toElement().getAttributeNode(xpath.mid(at + 2));
    }
    DomNode SelectedXml() const { return view->Renderer().Links().XmlNodeOf(frmViewTestAccess::SelectedDiv(*view)); }
    QString Text(bool literal) const
    {
        const QString text = document->DomDocument().xml();
        return literal ? text.trimmed() : text;
    }

    void Check(const CommandCase& c)
    {
        ASSERT_NO_FATAL_FAILURE(Open(QString::fromUtf8(c.doc)));
        // The parser puts declarations first; a rebuilt element keeps its order.
        const bool literal = c.after && *c.after == '=';
        const QString before = Text(literal);
        if (*c.select) {
            ASSERT_TRUE(view->SelectXmlNode(Find(c.select))) << c.select;
        }
        manager().ClearStatus();
        const qint32 depth = document->UndoDepth();

        EXPECT_EQ(c.run(*view), c.ok);
        const QString after = !c.after  ? before
                              : literal ? QString::fromUtf8(c.after + 1)
                                        : Canon(QString::fromUtf8(c.after));
        EXPECT_EQ(Text(literal), after);
        if (*c.selected) {
            EXPECT_EQ(SelectedXml(), Find(c.selected)) << "selection";
        } else {
            EXPECT_TRUE(SelectedXml().isNull()) << "selection: " << SelectedXml().nodeName().toStdString();
        }
        EXPECT_EQ(manager().StatusMessage(), c.statusText ? manager().GetUiText(*c.statusText) : QString());
        ExpectInStep("after the command");
        const int steps = c.steps >= 0 ? c.steps : c.ok ? 1 : 0;
        EXPECT_EQ(document->UndoDepth(), depth + steps);
        if (steps == 0)
            return;

        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(view->Undo());
        EXPECT_EQ(Text(literal), before);
        ExpectInStep("undone");
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(view->Redo());
        EXPECT_EQ(Text(literal), after);
        ExpectInStep("redone");
    }
};

} // namespace viewtest
