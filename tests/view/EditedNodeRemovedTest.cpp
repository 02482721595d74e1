#include "EditTestSupport.h"

#include "core/UiTextNames.h"
#include "document/CmdInsertNode.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"

#include <functional>

namespace viewtest {
namespace {

// An edit form is open in one view while the node it edits (or an ancestor,
// or the element a new node was to go under) leaves the document by a change
// made elsewhere: another view's command, as automation and scripts run them
// on the active view; a command run on the document, as procedures and
// palette insertions do; Undo in another view.
struct EditedNodeRemoved : EditFixture
{
    // A fresh document and its two views, with the subtree inserted.
    void Prepare()
    {
        other.reset();
        window.statusTexts.clear();
        window.reports.clear();
        keys.keys.clear();
        OpenEdit(QStringLiteral("<r><x>t</x><z/></r>"));
        other = std::make_unique<frmView>();
        other->AttachDocument(document);
        ASSERT_TRUE(WaitFor([&] { return other->IsViewReady(); }));
        // The subtree the forms are opened in, inserted as one undo step.
        qrx::xml::DomDocument dom = document->DomDocument();
        qrx::xml::DomElement w = dom.createElement(QStringLiteral("w"));
        w.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
        w.appendChild(dom.createTextNode(QStringLiteral("u")));
        qrx::xml::DomElement v = dom.createElement(QStringLiteral("v"));
        v.setAttribute(QStringLiteral("c"), QStringLiteral("3"));
        w.appendChild(v);
        auto insert = std::make_shared<CmdInsertNode>();
        insert->SetParentNode(Select(QStringLiteral("/r")));
        insert->SetReferenceNode(Select(QStringLiteral("/r/z")));
        insert->SetNewNode(w);
        ASSERT_TRUE(document->ExecuteCommand(insert));
        original = Xml();
    }
    void TearDown() override
    {
        other.reset();
        EditFixture::TearDown();
    }

    // Opens a form of the kind and types into every field of it.
    void OpenForm(const QString& kind)
    {
        // A new-node form remembers this selection.
        ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/z"))));
        if (kind == "text" || kind == "element" || kind == "attribute" || kind == "source") {
            const QString path = kind == "text"        ? QStringLiteral("/r/w/text()")
                                 : kind == "element"   ? QStringLiteral("/r/w/v")
                                 : kind == "attribute" ? QStringLiteral("/r/w/v/@c")
                                                       : QStringLiteral("/r/w/v");
            ASSERT_TRUE(view->SelectXmlNode(Select(path))) << path.toStdString();
            ASSERT_TRUE(view->BeginEdit(kind == "source" ? ModifyMode::Source : ModifyMode::Node));
        } else if (kind == "new element") {
            ASSERT_NE(OpenNewForm(DomNodeType::Element, QStringLiteral("/r/w/v")), nullptr);
        } else if (kind == "new attribute") {
            ASSERT_NE(OpenNewForm(DomNodeType::Attribute, QStringLiteral("/r/w/v")), nullptr);
        } else {
            FAIL() << kind.toStdString();
        }
        ASSERT_TRUE(view->EditSession().IsOpen());
        QStringList typed;
        for (int i = 0; i < Controls().size(); ++i)
            typed << QStringLiteral("typed%1").arg(i);
        Fill(typed);
    }

    int FieldsOnPage() const
    {
        int n = 0;
        for (const char* tag : {"INPUT", "TEXTAREA", "BUTTON"})
            n += int(view->HtmlBody()->getElementsByTagName(QLatin1String(tag)).size());
        return n;
    }

    std::unique_ptr<frmView> other;
    QString original;
};

struct Removal
{
    const char* how;
    // The node taken out (ignored by Undo, which takes out /r/w).
    const char* path;
    std::function<void(EditedNodeRemoved&, const DomNode&)> remove;
};

const Removal kRemovals[] = {
    {"another view's Delete", "/r/w",
     [](EditedNodeRemoved& f, const DomNode& node) {
         ASSERT_TRUE(f.other->SelectXmlNode(node));
         ASSERT_TRUE(f.other->DeleteSelectedNode(DeleteMode::WithDescendants));
     }},
    {"another view's Delete of the edited element", "/r/w/v",
     [](EditedNodeRemoved& f, const DomNode& node) {
         ASSERT_TRUE(f.other->SelectXmlNode(node));
         ASSERT_TRUE(f.other->DeleteSelectedNode(DeleteMode::WithDescendants));
     }},
    {"a command run on the document", "/r/w",
     [](EditedNodeRemoved& f, const DomNode& node) {
         auto remove = std::make_shared<CmdRemoveNode>();
         remove->SetTargetNode(node);
         remove->SetMode(0);
         ASSERT_TRUE(f.document->ExecuteCommand(remove));
     }},
    {"a command run on the document, the edited element", "/r/w/v",
     [](EditedNodeRemoved& f, const DomNode& node) {
         auto remove = std::make_shared<CmdRemoveNode>();
         remove->SetTargetNode(node);
         remove->SetMode(0);
         ASSERT_TRUE(f.document->ExecuteCommand(remove));
     }},
    {"Undo in another view", "/r/w", [](EditedNodeRemoved& f, const DomNode&) { ASSERT_TRUE(f.other->Undo()); }},
};

// Every form kind under every removal: the form goes with nothing of its
// text kept, the view agrees with a fresh render, the removal's parent (or
// what a new-node form was opened from) is selected, the status bar says
// why, and the next click and key work as without a form.
TEST_F(EditedNodeRemoved, EveryFormEndsWhenItsNodeLeavesTheDocument)
{
    const QStringList kinds{"text", "element", "attribute", "source", "new element", "new attribute"};
    for (const Removal& removal : kRemovals) {
        for (const QString& kind : kinds) {
            const std::string where = std::string(removal.how) + ", " + kind.toStdString() + " form";
            // The text form edits /r/w/text(), outside /r/w/v.
            if (kind == "text" && QLatin1String(removal.path) == QLatin1String("/r/w/v"))
                continue;
            Prepare();
            OpenForm(kind);
            const DomNode removed = Select(QString::fromUtf8(removal.path));
            const DomNode parent = removed.parentNode();
            removal.remove(*this, removed);

            EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
            EXPECT_EQ(FieldsOnPage(), 0) << where << ": a form is left on the page";
            EXPECT_FALSE(Xml().contains(QLatin1String("typed"))) << where;
            ExpectInStep(where);
            const DomNode expected = kind.startsWith(QLatin1String("new")) ? Select(QStringLiteral("/r/z")) : parent;
            EXPECT_EQ(view->SelectedNode(), expected) << where;
            EXPECT_TRUE(WaitFor([&] { return window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved); }))
                << where << ": the status bar says nothing";

            simulator->click(view->ContentSpanOf(DivOf(QStringLiteral("/r/x"))));
            EXPECT_EQ(view->SelectedNode(), Select(QStringLiteral("/r/x"))) << where << ": the click is ignored";
            keys.keys.clear();
            simulator->keyDown(view->HtmlBody(), 113);
            EXPECT_EQ(keys.keys.size(), 1) << where << ": the key never reaches the shortcuts";
            // Undo gives the subtree back as it was, without the typed text.
            if (QLatin1String(removal.how) != QLatin1String("Undo in another view")) {
                ASSERT_TRUE(other->Undo()) << where;
                EXPECT_EQ(Xml(), original) << where;
                ExpectInStep(where + " after undo");
            }
        }
    }
}

// A change elsewhere that leaves the edited node in the document keeps the
// form, which then commits as usual and says nothing of a removal; so does a
// commit whose own command replaces the node it edits.
TEST_F(EditedNodeRemoved, FormsWhoseNodeStaysAreKept)
{
    struct Row
    {
        const char* kind;
        const char* typed;  // the name or value typed into the first field
        const char* result; // what the commit leaves at /r/w
    };
    const Row rows[] = {
        {"text", "text2", "<w b=\"2\">text2<v c=\"3\"/></w>"},
        {"element", "v2", "<w b=\"2\">u<v2 c=\"3\"/></w>"},
        {"attribute", "d", "<w b=\"2\">u<v d=\"3\"/></w>"},
        {"source", "<s/><t/>", "<w b=\"2\">u<s/><t/></w>"},
        {"new element", "n", "<w b=\"2\">u<v c=\"3\"><n/></v></w>"},
        {"new attribute", "e", "<w b=\"2\">u<v c=\"3\" e=\"\"/></w>"},
    };
    for (const Row& row : rows) {
        const std::string where = row.kind;
        Prepare();
        OpenForm(QLatin1String(row.kind));
        QList<HtmlElement*> fields = Controls();
        ASSERT_FALSE(fields.isEmpty());
        fields[0]->setValue(QString::fromUtf8(row.typed));
        if (fields.size() > 1)
            fields[1]->setValue(QString::fromUtf8(row.kind) == "attribute" ? QStringLiteral("3") : QString());
        // /r/x is no ancestor of any edited node.
        ASSERT_TRUE(other->SelectXmlNode(Select(QStringLiteral("/r/x"))));
        ASSERT_TRUE(other->DeleteSelectedNode(DeleteMode::WithDescendants));
        EXPECT_TRUE(view->EditSession().IsOpen()) << where;
        ASSERT_GT(FieldsOnPage(), 0) << where;

        view->CommitEdit();
        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where << " " << Status().toStdString();
        const QString w = document->DomDocument().selectSingleNode(QStringLiteral("/r/w")).xml();
        EXPECT_EQ(w, QString::fromUtf8(row.result)) << where;
        ExpectInStep(where);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved)) << where;
    }
}

// Changes made from outside while a form is open in the view (automation and
// scripts act on the active view), under every form kind. A value set on
// another node keeps the form and its typed text, which then commits as
// usual; a value set on the form's own node (for a source form, anything in
// its element) ends the form as a removal does; a delete of an ancestor ends
// it and says so; Refresh Window commits it first.
TEST_F(EditedNodeRemoved, ChangesFromOutsideUnderEveryFormKind)
{
    enum class End { Kept, Ended, Committed };
    struct Kind
    {
        const char* kind;
        QStringList typed;
        const char* committed; // /r/w once the typed text is in
        const char* ownValue;  // the node whose value is the form's own
    };
    const Kind kinds[] = {
        {"text", {"text2"}, "<w b=\"2\">text2<v c=\"3\"/></w>", "/r/w/text()"},
        {"element", {"v2"}, "<w b=\"2\">u<v2 c=\"3\"/></w>", nullptr},
        {"attribute", {"c", "typed"}, "<w b=\"2\">u<v c=\"typed\"/></w>", "/r/w/v/@c"},
        {"source", {"<s/><t/>"}, "<w b=\"2\">u<s/><t/></w>", "/r/w/v/@c"},
        {"new element", {"n"}, "<w b=\"2\">u<v c=\"3\"><n/></v></w>", nullptr},
        {"new attribute", {"e", "5"}, "<w b=\"2\">u<v c=\"3\" e=\"5\"/></w>", nullptr},
    };
    struct Change
    {
        const char* how;
        std::function<void(EditedNodeRemoved&, const Kind&)> run;
        std::function<End(const Kind&)> end;
    };
    const Change changes[] = {
        {"another node's value",
         [](EditedNodeRemoved& f, const Kind&) {
             ASSERT_TRUE(f.view->SetNodeValueWithUndo(f.Select(QStringLiteral("/r/x/text()")), "changed"));
         },
         [](const Kind&) { return End::Kept; }},
        // An element's name form and the new-node forms have no value of
        // their own: the value set is that of an attribute of the element
        // they edit or go into, which must leave them alone.
        {"the form's own value",
         [](EditedNodeRemoved& f, const Kind& k) {
             const char* path = k.ownValue ? k.ownValue : "/r/w/v/@c";
             ASSERT_TRUE(f.view->SetNodeValueWithUndo(f.Select(QString::fromUtf8(path)), "changed"));
         },
         [](const Kind& k) { return k.ownValue ? End::Ended : End::Kept; }},
        {"an ancestor's delete",
         [](EditedNodeRemoved& f, const Kind&) {
             ASSERT_TRUE(f.view->SelectXmlNode(f.Select(QStringLiteral("/r/w"))));
             ASSERT_TRUE(f.view->DeleteSelectedNode(DeleteMode::WithDescendants));
         },
         [](const Kind&) { return End::Ended; }},
        {"Refresh Window", [](EditedNodeRemoved& f, const Kind&) { ASSERT_TRUE(f.view->RefreshView()); },
         [](const Kind&) { return End::Committed; }},
    };
    for (const Change& change : changes) {
        for (const Kind& kind : kinds) {
            const std::string where = std::string(change.how) + ", " + kind.kind + " form";
            Prepare();
            OpenForm(QString::fromUtf8(kind.kind));
            Fill(kind.typed);
            const qint32 depth = document->UndoDepth();
            change.run(*this, kind);
            const End end = change.end(kind);
            const DomNode w = Select(QStringLiteral("/r/w"));
            if (end == End::Kept) {
                ASSERT_TRUE(view->EditSession().IsOpen()) << where;
                EXPECT_EQ(Controls().size(), kind.typed.size()) << where;
                for (int i = 0; i < Controls().size() && i < kind.typed.size(); ++i)
                    EXPECT_EQ(Controls()[i]->value(), kind.typed[i]) << where << ": typed text lost";
                view->CommitEdit();
                EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where << " " << Status().toStdString();
                QString expected = QString::fromUtf8(kind.committed);
                if (QLatin1String(change.how) != QLatin1String("another node's value"))
                    expected.replace(QStringLiteral("c=\"3\""), QStringLiteral("c=\"changed\""));
                EXPECT_EQ(Select(QStringLiteral("/r/w")).xml(), expected) << where;
                EXPECT_EQ(document->UndoDepth(), depth + 2) << where;
            } else if (end == End::Committed) {
                EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
                EXPECT_EQ(FieldsOnPage(), 0) << where;
                EXPECT_EQ(w.xml(), QString::fromUtf8(kind.committed)) << where;
                EXPECT_EQ(document->UndoDepth(), depth + 1) << where;
            } else {
                EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
                EXPECT_EQ(FieldsOnPage(), 0) << where << ": a form is left on the page";
                EXPECT_FALSE(Xml().contains(QLatin1String("typed")) || Xml().contains(QLatin1String("text2"))) << where;
                EXPECT_EQ(document->UndoDepth(), depth + 1) << where << ": only the change itself";
                if (!w.isNull()) {
                    const DomNode own = Select(QString::fromUtf8(kind.ownValue));
                    EXPECT_EQ(own.nodeValue(), QStringLiteral("changed")) << where;
                    // The edited node again, showing its new value.
                    const bool source = QLatin1String(kind.kind) == QLatin1String("source");
                    const DomNode edited = source ? Select(QStringLiteral("/r/w/v")) : own;
                    EXPECT_EQ(view->SelectedNode(), edited) << where;
                }
            }
            ExpectInStep(where);
            QCoreApplication::processEvents();
            EXPECT_EQ(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved), end == End::Ended)
                << where << ": the status bar";
        }
    }
}

// Refresh Window over a form whose text is refused keeps the form with what
// was typed, says why, and renders nothing.
TEST_F(EditedNodeRemoved, RefreshWindowOverARefusedFormRefreshesNothing)
{
    Prepare();
    OpenForm(QStringLiteral("element"));
    Fill({QStringLiteral("not a name")});
    HtmlElement* form = Controls().first();
    EXPECT_FALSE(view->RefreshView());
    EXPECT_EQ(view->EditSession().Kind(), EditKind::Node);
    ASSERT_FALSE(Controls().isEmpty());
    EXPECT_EQ(Controls().first(), form) << "the page was rendered anew";
    EXPECT_EQ(form->value(), QStringLiteral("not a name"));
    EXPECT_EQ(Status(), UiText(UiTextId::NameContainsSomeForbiddenCharacters));
    EXPECT_EQ(Xml(), original);
}

// Automation and scripts select by XPath while a form is open, then delete:
// the node they selected goes (here an ancestor of the edited text), not the
// edited node the form's cancel would select again.
TEST_F(EditedNodeRemoved, ACommandActsOnWhatWasSelectedWhileTheFormWasOpen)
{
    Prepare();
    OpenForm(QStringLiteral("text"));
    ASSERT_TRUE(view->SelectXmlNode(Select(QStringLiteral("/r/w"))));
    ASSERT_TRUE(view->DeleteSelectedNode(DeleteMode::WithDescendants));
    EXPECT_TRUE(Select(QStringLiteral("/r/w")).isNull()) << Xml().toStdString();
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_EQ(FieldsOnPage(), 0);
    ExpectInStep();
}

} // namespace
} // namespace viewtest
