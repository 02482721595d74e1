#include "EditTestSupport.h"

#include "core/UiTextNames.h"
#include "document/CmdCompound.h"
#include "document/CmdFilter.h"
#include "document/XhtmlFilter.h"
#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/DocumentHold.h"
#include "document/DocumentViewServices.h"
#include "document/ManagerEdits.h"
#include "document/SelectionWatch.h"
#include "tools/ManagerTools.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>
#include <map>

namespace viewtest {
namespace {

// An edit form is open in one view while the node it edits (or an ancestor,
// or the element a new node was to go under) leaves the document by a change
// made elsewhere: another view's command, as automation and scripts run them
// on the active view; a command run on the document, as procedures and
// palette insertions do; Undo in another view.
struct EditedNodeRemoved : EditFixture
{
    // A fresh document and its two views, with the subtree inserted before
    // /r/z.
    void Prepare(const QString& xml = QStringLiteral("<r><x>t</x><z/></r>"))
    {
        other.reset();
        window.statusTexts.clear();
        window.reports.clear();
        keys.keys.clear();
        OpenEdit(xml);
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
        } else if (kind == "new text") {
            ASSERT_NE(OpenNewForm(DomNodeType::Text, QStringLiteral("/r/w"), QStringLiteral("/r/w/v")), nullptr);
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
// its element) ends the form and says the node changed; a delete of an ancestor ends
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
            // A node whose value changed is still there, and the bar says so.
            const bool ownValue = QLatin1String(change.how) == QLatin1String("the form's own value");
            EXPECT_EQ(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved), end == End::Ended && !ownValue)
                << where << ": the status bar";
            EXPECT_EQ(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasChanged), end == End::Ended && ownValue)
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

// Changes that draw the whole page again instead of telling the views node
// by node, as they reach a view from a bus client or a script while a form is
// open in it.
struct Redraw
{
    const char* how;
    // The document, before the subtree /r/w goes in.
    const char* xml;
    std::function<void(EditedNodeRemoved&)> run;
    // The form kinds the redraw ends: their node, or the place of their new
    // node, leaves the document.
    QStringList ends;
};

std::shared_ptr<CmdMoveNode> MoveToEnd(const DomNode& node, const DomNode& parent)
{
    auto move = std::make_shared<CmdMoveNode>();
    move->SetFirstNode(node);
    move->SetStopNode(node.nextSibling());
    move->SetNewParent(parent);
    return move;
}

QString ManyItems()
{
    // More than a sort shows move by move: it draws the page once.
    QString items;
    for (int n = 300; n > 0; --n)
        items += QStringLiteral("<i n='%1'/>").arg(n);
    return QStringLiteral("<r><x>t</x><z>") + items + QStringLiteral("</z></r>");
}

const QStringList kRedrawnKinds{"text", "element", "attribute", "source", "new element", "new attribute", "new text"};

const Redraw kRedraws[] = {
    {"a procedure run through the stores",
     "<r><x>t</x><z/></r>",
     [](EditedNodeRemoved& f) {
         ASSERT_TRUE(f.manager().ToolsStore().loadXML(
             QStringLiteral("<tools><procedures><procedure id='p1'><operations>"
                            "<operation method='setAttribute' node='.' nodeName='k' nodeValue='1'/>"
                            "</operations></procedure></procedures></tools>")));
         ManagerTools::Shared().RunProcedureOnNode(QStringLiteral("p1"), f.Select(QStringLiteral("/r/x")), *f.document);
     },
     {}},
    {"a filter of another subtree",
     "<r><x>t</x><z/></r>",
     [](EditedNodeRemoved& f) {
         auto filter = std::make_shared<CmdFilter>();
         filter->SetTargetNode(f.Select(QStringLiteral("/r/x")));
         filter->SetLevel(1);
         filter->SetSubtreeMode(true);
         ASSERT_TRUE(f.document->ExecuteCommand(filter));
     },
     {}},
    {"Sort Elements over many elements",
     nullptr,
     [](EditedNodeRemoved& f) {
         ASSERT_TRUE(ManagerEdits::SortNodes(f.document.get(), QStringLiteral("/r/z/i"), QStringLiteral("@n"),
                                             SortKey::Number, true));
     },
     {}},
    // The form's element goes elsewhere: its forms follow it; a new node
    // that was to go before it has no place any more.
    {"a command drawn once that moves the edited element",
     "<r><x>t</x><z/></r>",
     [](EditedNodeRemoved& f) {
         auto compound = std::make_shared<CmdCompound>(QStringLiteral("move"));
         compound->Add(MoveToEnd(f.Select(QStringLiteral("/r/w/v")), f.Select(QStringLiteral("/r"))));
         compound->SetRedrawViewsOnce(true);
         ASSERT_TRUE(f.document->ExecuteCommand(compound));
     },
     {"new text"}},
    // As Tools' filter runs it: the whole content is put back as copies. The filter leaves the
    // forms' nodes as they were: each form opens again on the copy of its node, or at the same
    // place among the copies.
    {"a filter of the whole document", "<r><x>t</x><z/></r>",
     [](EditedNodeRemoved& f) {
         auto filter = std::make_shared<CmdFilter>();
         filter->SetTargetNode(f.Select(QStringLiteral("/r")));
         filter->SetLevel(1);
         filter->SetSubtreeMode(false);
         ASSERT_TRUE(f.document->ExecuteCommand(filter));
     },
     {}},
};

// Every form kind under every whole-page redraw. A form whose node (or
// place) stays opens again where it was with what was typed and the focus
// in the field that had it, changing nothing in the document or its undo
// list, and commits as usual; one whose node left ends as a removal ends it.
// What the document and its undo list hold afterwards is what the same
// redraw leaves without a form.
TEST_F(EditedNodeRemoved, AFormSurvivesAWholePageRedraw)
{
    // Where each committed form's text lands, wherever the redraw moved v.
    const std::map<QString, QString> committedAt{
        {"text", "/r/w/text()[.='typed0']"},
        {"element", "//typed0[@c='3']"},
        {"attribute", "//v[@typed0='typed1']"},
        {"source", "/r[not(//v)]//text()[.='typed0']"},
        {"new element", "//v/typed0"},
        {"new attribute", "//v[@c='3'][@typed0='typed1']"},
        {"new text", "/r/w/text()[.='typed0'][following-sibling::node()[1][self::v]]"},
    };
    for (const Redraw& redraw : kRedraws) {
        const QString xml = redraw.xml ? QString::fromUtf8(redraw.xml) : ManyItems();
        Prepare(xml);
        const qint32 depthBefore = document->UndoDepth();
        redraw.run(*this);
        const QString redrawn = Xml();
        const qint32 redrawSteps = document->UndoDepth() - depthBefore;
        for (const QString& kind : kRedrawnKinds) {
            const std::string where = std::string(redraw.how) + ", " + kind.toStdString() + " form";
            Prepare(xml);
            OpenForm(kind);
            const QList<HtmlElement*> typed = Controls();
            ASSERT_FALSE(typed.isEmpty()) << where;
            const ElementRef old = typed.last();
            old->focus();
            const qint32 depth = document->UndoDepth();
            redraw.run(*this);

            EXPECT_FALSE(old->isConnected()) << where << ": the page was not drawn again";
            EXPECT_EQ(Xml(), redrawn) << where;
            EXPECT_EQ(document->UndoDepth(), depth + redrawSteps) << where;
            if (redraw.ends.contains(kind)) {
                EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where;
                EXPECT_EQ(FieldsOnPage(), 0) << where << ": a form is left on the page";
                ExpectInStep(where);
                EXPECT_TRUE(WaitFor([&] {
                    return window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved);
                })) << where
                    << ": the status bar says nothing";
                continue;
            }
            ASSERT_TRUE(view->EditSession().IsOpen()) << where << ": the form is gone";
            const QList<HtmlElement*> fields = Controls();
            ASSERT_EQ(fields.size(), typed.size()) << where;
            for (int i = 0; i < fields.size(); ++i)
                EXPECT_EQ(fields[i]->value(), QStringLiteral("typed%1").arg(i)) << where << ": typed text lost";
            EXPECT_EQ(view->HtmlDocument()->activeElement(), fields.last()) << where << ": the focus";
            EXPECT_EQ(frmViewTestAccess::SelectedDiv(*view), nullptr) << where << ": a selection beside the form";
            if (kind.startsWith(QLatin1String("new"))) {
                EXPECT_EQ(view->EditSession().SavedSelectedNode(), Select(QStringLiteral("/r/z"))) << where;
            }

            view->CommitEdit();
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where << " " << Status().toStdString();
            EXPECT_FALSE(Select(committedAt.at(kind)).isNull()) << where << "\n" << Xml().toStdString();
            EXPECT_EQ(document->UndoDepth(), depth + redrawSteps + 1) << where;
            ExpectInStep(where);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved)) << where;
        }
    }
}

// A filter that copies the document and changes the form's node (it takes v's attribute off):
// a form on v does not open again on v's copy, which is another node; it ends
// as a removal ends it, with nothing typed going in. A form on the unchanged text beside it
// opens again on its copy.
TEST_F(EditedNodeRemoved, AFilterThatChangesTheFormsNodeEndsTheForm)
{
    // Stands in for the web layer's filter: takes v's attribute off.
    struct TakesVsAttributeOff : XhtmlFilter
    {
        void FilterXhtml(const qrx::xml::DomNode& node, qint32) override
        {
            for (qrx::xml::DomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
                if (child.nodeName() == QLatin1String("v"))
                    child.toElement().removeAttribute(QStringLiteral("c"));
        }
    };
    XhtmlFilter::SetFactory([] { return std::make_unique<TakesVsAttributeOff>(); });
    const auto standIn = qScopeGuard([] { XhtmlFilter::SetFactory({}); });
    const struct
    {
        const char* kind;
        bool ends;
    } rows[] = {{"text", false}, {"element", true}, {"attribute", true}, {"source", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        Prepare();
        OpenForm(QString::fromUtf8(row.kind));
        auto filter = std::make_shared<CmdFilter>();
        filter->SetTargetNode(Select(QStringLiteral("/r/w")));
        filter->SetLevel(2);
        filter->SetSubtreeMode(false);
        ASSERT_TRUE(document->ExecuteCommand(filter));
        ASSERT_TRUE(Select(QStringLiteral("/r/w/v/@c")).isNull()) << "the filter left v as it was";
        EXPECT_FALSE(Xml().contains(QLatin1String("typed")));
        if (row.ends) {
            EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
            EXPECT_EQ(FieldsOnPage(), 0) << "a form is left on the page";
            EXPECT_TRUE(WaitFor([&] { return window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved); }))
                << "the status bar says nothing";
            continue;
        }
        ASSERT_TRUE(view->EditSession().IsOpen()) << "the form is gone";
        ASSERT_FALSE(Controls().isEmpty());
        EXPECT_EQ(Controls().first()->value(), QStringLiteral("typed0"));
        view->CommitEdit();
        EXPECT_FALSE(Select(QStringLiteral("/r/w/text()[.='typed0']")).isNull()) << Xml().toStdString();
    }
}

// A redraw while a commit waits for its answer (the namespace of a new
// element) leaves the commit its node and place: the element goes in where
// the form stood. When the redraw took that place away, the edit ends as a
// removal ends it and nothing goes in.
TEST_F(EditedNodeRemoved, ARedrawWhileACommitAsksForANamespace)
{
    struct Row
    {
        const char* how;
        const char* changed; // the node the redraw-once command takes out
        bool inserted;
    };
    const Row rows[] = {
        {"a redraw that leaves the place", "/r/x", true},
        {"a redraw that takes the place away", "/r/w", false},
    };
    for (const Row& row : rows) {
        Prepare();
        OpenForm(QStringLiteral("new element"));
        Fill({QStringLiteral("p:n")});
        const qint32 depth = document->UndoDepth();
        DocumentGlobals::Tools().SetNamespacePrompt([&](const QString&, const QString&) {
            auto remove = std::make_shared<CmdRemoveNode>();
            remove->SetTargetNode(Select(QString::fromUtf8(row.changed)));
            remove->SetMode(0);
            auto compound = std::make_shared<CmdCompound>(QStringLiteral("remove"));
            compound->Add(remove);
            compound->SetRedrawViewsOnce(true);
            EXPECT_TRUE(document->ExecuteCommand(compound)) << row.how;
            return QStringLiteral("urn:p");
        });
        view->CommitEdit();
        DocumentGlobals::Tools().SetNamespacePrompt({});

        EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << row.how;
        EXPECT_EQ(FieldsOnPage(), 0) << row.how;
        const DomNode n = Select(QStringLiteral("//*[local-name()='n']"));
        EXPECT_EQ(!n.isNull(), row.inserted) << row.how << "\n" << Xml().toStdString();
        if (!n.isNull()) {
            EXPECT_EQ(n.parentNode(), Select(QStringLiteral("/r/w/v"))) << row.how;
            EXPECT_EQ(n.namespaceURI(), QStringLiteral("urn:p")) << row.how;
        }
        EXPECT_EQ(document->UndoDepth(), depth + (row.inserted ? 2 : 1)) << row.how;
        ExpectInStep(row.how);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.statusTexts.contains(UiTextId::TheNodeBeingEditedWasRemoved), !row.inserted) << row.how;
    }
}

// Another view of the document whose drawing takes the keyboard focus, as the
// engine's redraw of a second window does: each change it hears of runs
// `heard`.
struct FocusTakingView : DocumentViewServices
{
    std::function<void()> heard;
    void Heard()
    {
        if (heard)
            heard();
    }
    void RefreshCaption() override { }
    void UpdateNodeValue(const DomNode&) override { Heard(); }
    void UpdateReplacedNode(const DomNode&, const DomNode&, const DomNode&, const DomNode&, const DomNode&) override
    {
        Heard();
    }
    void UpdateRemovedNode(const DomNode&, const DomNode&) override { Heard(); }
    void UpdateInsertedNode(const DomNode&, const DomNode&, const DomNode&) override { Heard(); }
    void UpdateInsertedAttribute(const DomNode&, const DomNode&) override { Heard(); }
    void UpdateChildPlaceholders(const DomNode&, const DomNode&) override { }
    void UpdateWholeDocument() override { Heard(); }
};

// The program moves the keyboard focus while a form is open: the form's view
// is a window of its own with a control beside the page, and the windows the
// program shows meanwhile (the please-wait window, a message box, a dialog a
// client opened) are real windows that take the focus.
struct FocusThieves : EditedNodeRemoved
{
    void TearDown() override
    {
        if (document)
            document->RemoveView(&drawn);
        dialog.reset();
        box.reset();
        pleaseWait.reset();
        EditedNodeRemoved::TearDown();
    }
    void Prepare(bool twoViews)
    {
        if (document)
            document->RemoveView(&drawn);
        EditedNodeRemoved::Prepare(ManyItems());
        if (!twoViews)
            other.reset();
        beside = ControlBesidePage(*view);
        view->show();
        document->AddView(&drawn);
    }
    void MoveFocusTo(QWidget* to) { viewtest::MoveFocusTo(*view, to); }
    // The view that runs a command from outside: the other one, or with one
    // view the form's own.
    frmView& Acting() { return other ? *other : *view; }

    FocusTakingView drawn;
    QWidget* beside = nullptr; // owned by the view
    std::unique_ptr<QWidget> pleaseWait;
    std::unique_ptr<QMessageBox> box;
    std::unique_ptr<QDialog> dialog;
};

struct Thief
{
    const char* how;
    // A step of its own before the form opens (the sort an Undo takes back).
    std::function<void(FocusThieves&)> before;
    std::function<void(FocusThieves&)> run;
};

void Sort(FocusThieves& f)
{
    ASSERT_TRUE(ManagerEdits::SortNodes(f.document.get(), QStringLiteral("/r/z/i"), QStringLiteral("@n"),
                                        SortKey::Number, true));
}

void FilterZ(FocusThieves& f, bool subtreeOnly)
{
    auto filter = std::make_shared<CmdFilter>();
    filter->SetTargetNode(f.Select(QStringLiteral("/r/z")));
    filter->SetLevel(1);
    filter->SetSubtreeMode(subtreeOnly);
    ASSERT_TRUE(f.document->ExecuteCommand(filter));
}

void Filter(FocusThieves& f)
{
    FilterZ(f, true);
}

// As Edit > Filter runs it: the whole content of the document is copied, so that every node,
// the form's too, is another one after the filter and again after its undo.
void FilterCopyingTheDocument(FocusThieves& f)
{
    FilterZ(f, false);
}

// Undo from another program while a view's drawing takes the focus into the
// form's own view: inside the command no commit may run.
void UndoWhileTheFocusMoves(FocusThieves& f)
{
    f.drawn.heard = [&f] {
        f.drawn.heard = nullptr;
        f.MoveFocusTo(f.beside);
    };
    ASSERT_TRUE(f.Acting().Undo());
    EXPECT_FALSE(f.drawn.heard) << "no view heard of the undo";
}

const Thief kThieves[] = {
    {"the please-wait window of a costly selection", nullptr,
     [](FocusThieves& f) {
         f.pleaseWait = std::make_unique<QWidget>();
         SelectionWatch::SetShowAfter(0);
         bool shown = false;
         {
             const SelectionWatch watch(
                 [&](std::function<void()>) {
                     if (!shown)
                         f.MoveFocusTo(f.pleaseWait.get());
                     shown = true;
                 },
                 [] {}, f.document->DomDocument());
             EXPECT_FALSE(f.Select(QStringLiteral("/r/z/i[count(preceding-sibling::i) = 299]")).isNull());
         }
         SelectionWatch::SetShowAfter(400);
         f.pleaseWait->hide();
         EXPECT_TRUE(shown) << "the selection never showed its window";
     }},
    {"a message box", nullptr,
     [](FocusThieves& f) {
         f.box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("box"));
         f.box->open();
         f.MoveFocusTo(f.box->defaultButton() ? static_cast<QWidget*>(f.box->defaultButton()) : f.box.get());
         // Answered: the focus comes back.
         f.box->close();
     }},
    {"a dialog a client opened during a selection", nullptr,
     [](FocusThieves& f) {
         const DocumentHold selection(f.document);
         f.dialog = std::make_unique<QDialog>();
         auto* field = new QLineEdit(f.dialog.get());
         f.dialog->open();
         f.MoveFocusTo(field);
         f.dialog->reject();
     }},
    {"a control of the form's view while work holds the document", nullptr,
     [](FocusThieves& f) {
         const DocumentHold work(f.document);
         f.MoveFocusTo(f.beside);
     }},
    {"the Undo of a sort", Sort, UndoWhileTheFocusMoves},
    {"the Undo of a filter", Filter, UndoWhileTheFocusMoves},
    {"the Undo of a filter that copied the document", FilterCopyingTheDocument, UndoWhileTheFocusMoves},
};

// Every form kind under every way the program moves the focus, with one view
// and with two: the form stays open with what was typed, the document and
// its undo list are what the same work leaves without a form, and the form
// commits afterwards as one more step, which undoes with every other.
TEST_F(FocusThieves, AFormKeepsItsTextWhenTheProgramMovesTheFocus)
{
    for (const bool twoViews : {false, true}) {
        for (const Thief& thief : kThieves) {
            // What the work leaves without a form.
            Prepare(twoViews);
            if (thief.before)
                thief.before(*this);
            const qint32 depthBefore = document->UndoDepth();
            thief.run(*this);
            const QString after = Xml();
            const qint32 steps = document->UndoDepth() - depthBefore;
            for (const QString& kind : kRedrawnKinds) {
                const std::string where = std::string(thief.how) + (twoViews ? ", two views, " : ", one view, ")
                                          + kind.toStdString() + " form";
                Prepare(twoViews);
                if (thief.before)
                    thief.before(*this);
                OpenForm(kind);
                const int fields = Controls().size();
                const qint32 depth = document->UndoDepth();
                thief.run(*this);

                ASSERT_TRUE(view->EditSession().IsOpen()) << where << ": the form is gone";
                ASSERT_EQ(Controls().size(), fields) << where;
                for (int i = 0; i < fields; ++i)
                    EXPECT_EQ(Controls()[i]->value(), QStringLiteral("typed%1").arg(i)) << where << ": typed text lost";
                EXPECT_EQ(Xml(), after) << where;
                EXPECT_FALSE(Xml().contains(QLatin1String("typed"))) << where;
                EXPECT_EQ(document->UndoDepth(), depth + steps) << where;

                view->CommitEdit();
                EXPECT_EQ(view->EditSession().Kind(), EditKind::None) << where << " " << Status().toStdString();
                EXPECT_TRUE(Xml().contains(QLatin1String("typed0"))) << where;
                EXPECT_EQ(document->UndoDepth(), depth + steps + 1) << where;
                ExpectInStep(where);
                // Every step undoes, the typed text first.
                const qint32 total = document->UndoDepth();
                for (qint32 i = 0; i < total; ++i)
                    ASSERT_TRUE(document->Undo()) << where << ": step " << i;
                EXPECT_FALSE(document->CanUndo()) << where;
                EXPECT_FALSE(Xml().contains(QLatin1String("typed"))) << where;
            }
        }
    }
}

// A commit asked while work holds the document (OK, a save's or close's
// commit) is refused with the reason; the form stays with its text and goes
// in once the work has ended.
TEST_F(FocusThieves, NoCommitWhileWorkHoldsTheDocument)
{
    Prepare(true);
    OpenForm(QStringLiteral("text"));
    {
        const DocumentHold work(document);
        simulator->click(Button("editOK"));
        EXPECT_TRUE(view->EditSession().IsOpen());
        EXPECT_EQ(Status(), UiText(UiTextId::OtherWorkIsRunningOnThis));
        EXPECT_FALSE(view->CommitPendingEdit());
        EXPECT_TRUE(view->EditSession().IsOpen());
        EXPECT_EQ(Xml(), original);
        EXPECT_EQ(Controls().first()->value(), QStringLiteral("typed0"));
    }
    {
        // Work on another document holds this one not.
        const DocumentHold elsewhere(MakeDocument(QStringLiteral("<o/>")));
        EXPECT_TRUE(view->CommitPendingEdit());
    }
    EXPECT_EQ(view->EditSession().Kind(), EditKind::None);
    EXPECT_FALSE(Select(QStringLiteral("/r/w/text()[.='typed0']")).isNull()) << Xml().toStdString();
}

} // namespace
} // namespace viewtest
