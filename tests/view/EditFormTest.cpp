#include "EditTestSupport.h"

namespace viewtest {
namespace {

// A form's children in order: texts quoted, INPUT with its size, TEXTAREA
// with cols x rows, each with its value, buttons with id and text.
QString FormShape(const HtmlElement* form)
{
    if (!form)
        return QStringLiteral("(no form)");
    QStringList parts;
    if (!form->is("DIV") || !form->className().isEmpty())
        parts << QStringLiteral("?form is not a plain DIV");
    for (HtmlNode* c = form->firstChild(); c; c = c->nextSibling()) {
        auto* e = AsElement(c);
        if (!e) {
            parts << QLatin1Char('"') + static_cast<qrx::html::HtmlText*>(c)->data() + QLatin1Char('"');
        } else if (e->is("INPUT")) {
            parts << QStringLiteral("INPUT(%1)=%2").arg(e->size()).arg(e->value());
        } else if (e->is("TEXTAREA")) {
            parts << QStringLiteral("TEXTAREA(%1x%2)=%3").arg(e->cols()).arg(e->rows()).arg(e->value());
        } else if (e->is("BUTTON")) {
            parts << QStringLiteral("BUTTON#%1:%2").arg(e->id(), e->innerText());
        } else {
            parts << e->tagName();
        }
    }
    return parts.join(QLatin1Char('|'));
}

const QString kButtons = QStringLiteral("|BUTTON#editOK:OK|BUTTON#editCancel:Cancel");

// The form each kind of node gets, with its values and sizes.
TEST_F(StatusFixture, EachNodeKindGetsItsForm)
{
    const QString a38(38, QLatin1Char('a'));
    const QString a39(39, QLatin1Char('b'));
    const QString a400(400, QLatin1Char('c'));
    const QString t200(200, QLatin1Char('d'));
    Open(QStringLiteral("<!DOCTYPE r [<!ENTITY e 'x'>]><r xmlns:p='urn:p'>"
                        "<p:q s='%1' m='%2' l='%3' z=''>%1</p:q><u>%4</u><!----><?tg some data?><![CDATA[c d]]>&e;</r>")
             .arg(a38, a39, a400, t200));
    struct Row
    {
        const char* xpath;
        QString shape;
    };
    const Row rows[] = {
        // The name form holds the qualified name, prefix included.
        {"/r/*[1]", QStringLiteral("INPUT(40)=p:q") + kButtons},
        {"/r/*[1]/@s", QStringLiteral("\"Name: \"|INPUT(40)=s|BR|\"Value: \"|TEXTAREA(40x1)=") + a38 + kButtons},
        {"/r/*[1]/@m", QStringLiteral("\"Name: \"|INPUT(40)=m|BR|\"Value: \"|TEXTAREA(40x2)=") + a39 + kButtons},
        // Unbounded for a name/value form: 400 / 39 + 1.
        {"/r/*[1]/@l", QStringLiteral("\"Name: \"|INPUT(40)=l|BR|\"Value: \"|TEXTAREA(40x11)=") + a400 + kButtons},
        {"/r/*[1]/@z", QStringLiteral("\"Name: \"|INPUT(40)=z|BR|\"Value: \"|TEXTAREA(40x1)=") + kButtons},
        {"/r/*[1]/text()", QStringLiteral("TEXTAREA(40x2)=") + a38 + kButtons},
        // 200 / 39 + 2 = 7, capped at 6 lines.
        {"/r/u/text()", QStringLiteral("TEXTAREA(40x6)=") + t200 + kButtons},
        {"/r/comment()", QStringLiteral("TEXTAREA(40x2)=") + kButtons},
        {"/r/processing-instruction()",
         QStringLiteral("\"Name: \"|INPUT(40)=tg|BR|\"Value: \"|TEXTAREA(40x1)=some data") + kButtons},
    };
    for (const Row& row : rows) {
        const DomNode node = Select(QLatin1String(row.xpath));
        ASSERT_FALSE(node.isNull()) << row.xpath;
        EXPECT_EQ(FormShape(view->BuildEditForm(node).get()), row.shape) << row.xpath;
    }
    DomNode cdata;
    DomNode reference;
    for (DomNode c = Select(QStringLiteral("/r")).firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() == DomNodeType::CDataSection)
            cdata = c;
        if (c.nodeType() == DomNodeType::EntityReference)
            reference = c;
    }
    EXPECT_EQ(FormShape(view->BuildEditForm(cdata).get()), QStringLiteral("TEXTAREA(40x2)=c d") + kButtons);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(FormShape(view->BuildEditForm(reference).get()), QStringLiteral("INPUT(40)=e") + kButtons);
    // No form for the document type or the document.
    EXPECT_EQ(view->BuildEditForm(document->DomDocument().firstChild()), nullptr);
    EXPECT_EQ(view->BuildEditForm(document->DomDocument()), nullptr);
}

// Sizes follow the two options each time a form is built; values that would
// break the row formula are raised to the smallest that works.
TEST_F(StatusFixture, FormSizesFollowTheOptions)
{
    const QString text(30, QLatin1Char('x'));
    Open(QStringLiteral("<r a='%1'>%1</r>").arg(text));
    const DomNode attribute = Select(QStringLiteral("/r/@a"));
    const DomNode value = Select(QStringLiteral("/r/text()"));
    struct Row
    {
        int columns;
        int maxLines;
        QString attributeArea; // cols x rows of the name/value form's TEXTAREA
        QString valueArea;
        int inputSize;
    };
    const Row rows[] = {
        {40, 6, QStringLiteral("40x1"), QStringLiteral("40x2"), 40},
        {11, 6, QStringLiteral("11x4"), QStringLiteral("11x5"), 11},
        {11, 3, QStringLiteral("11x4"), QStringLiteral("11x3"), 11}, // only the value form is capped
        {2, 4, QStringLiteral("2x31"), QStringLiteral("2x4"), 2},
        {1, 6, QStringLiteral("2x31"), QStringLiteral("2x6"), 2}, // below 2 columns: 2
        {0, 6, QStringLiteral("2x31"), QStringLiteral("2x6"), 2},
        {-7, 0, QStringLiteral("2x31"), QStringLiteral("2x1"), 2}, // no lines at all: 1
    };
    for (const Row& row : rows) {
        GlobalModule::Options().Set(QStringLiteral("EditTextAreaColumns"), row.columns);
        GlobalModule::Options().Set(QStringLiteral("EditTextAreaMaxLines"), row.maxLines);
        const auto area = [](const frmView::ElementRef& form, int index) {
            const QList<HtmlElement*> children = ElementChildren(form.get());
            HtmlElement* e = children.value(index);
            return e ? QStringLiteral("%1x%2").arg(e->cols()).arg(e->rows()) : QStringLiteral("?");
        };
        const frmView::ElementRef named = view->BuildEditForm(attribute);
        EXPECT_EQ(area(named, 2), row.attributeArea) << row.columns << "/" << row.maxLines;
        EXPECT_EQ(ElementChildren(named.get()).value(0)->size(), row.inputSize);
        EXPECT_EQ(area(view->BuildEditForm(value), 0), row.valueArea) << row.columns << "/" << row.maxLines;
        // New-node forms have fixed rows, whatever the options say.
        const frmView::ElementRef comment = view->BuildNewNodeForm(DomNodeType::Comment, true);
        const frmView::ElementRef pair = view->BuildNewNameValueForm(DomNodeType::Attribute);
        EXPECT_EQ(area(frmView::ElementRef(ElementChildren(comment.get()).value(1)), 0),
                  QStringLiteral("%1x2").arg(row.inputSize));
        EXPECT_EQ(area(frmView::ElementRef(ElementChildren(pair.get()).value(1)), 2),
                  QStringLiteral("%1x1").arg(row.inputSize));
    }
}

// A new node's form is a whole node DIV: the type's icon, then the form.
TEST_F(StatusFixture, NewNodeFormsAreNodeDivsWithEmptyFields)
{
    Open(QStringLiteral("<r/>"));
    struct Row
    {
        int type;
        bool nameValue;
        bool multiLine;
        QString form;
    };
    const Row rows[] = {
        {1, false, false, QStringLiteral("INPUT(40)=") + kButtons},
        {5, false, false, QStringLiteral("INPUT(40)=") + kButtons},
        {3, false, true, QStringLiteral("TEXTAREA(40x2)=") + kButtons},
        {8, false, true, QStringLiteral("TEXTAREA(40x2)=") + kButtons},
        {2, true, false, QStringLiteral("\"Name: \"|INPUT(40)=|BR|\"Value: \"|TEXTAREA(40x1)=") + kButtons},
        {7, true, false, QStringLiteral("\"Name: \"|INPUT(40)=|BR|\"Value: \"|TEXTAREA(40x1)=") + kButtons},
    };
    for (const Row& row : rows) {
        const frmView::ElementRef div = row.nameValue ? view->BuildNewNameValueForm(NodeTypeOf(row.type))
                                                      : view->BuildNewNodeForm(NodeTypeOf(row.type), row.multiLine);
        ASSERT_NE(div, nullptr);
        EXPECT_EQ(div->className(), GlobalModule::gNodeDivClass[row.type]);
        const QList<HtmlElement*> parts = ElementChildren(div.get());
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0]->className(), GlobalModule::gNodeLabelClass[row.type]);
        EXPECT_EQ(parts[0]->innerText(), GlobalModule::gNodeTypeLabel[row.type]);
        EXPECT_EQ(FormShape(parts[1]), row.form) << row.type;
        // The accessors of the selection find the fields of the new form.
        EXPECT_EQ(view->FocusControlOf(div.get(), NodeTypeOf(row.type)),
                  row.nameValue ? view->NameInputOf(div.get()) : view->EditControlOf(div.get()));
    }
}

// Node type numbers come from commands and scripts: where they enter, one
// outside the DOM's has no type, so no form can be asked for it, also one
// that would wrap round to a valid type in a byte.
TEST(NewNodeFormTypes, NumbersOutsideTheNodeTypesHaveNoType)
{
    for (const int type : {0, 13, -1, 257, 264})
        EXPECT_EQ(qrx::xml::DomNodeTypeOf(type), std::nullopt) << type;
    EXPECT_EQ(qrx::xml::DomNodeTypeOf(1), DomNodeType::Element);
    EXPECT_EQ(qrx::xml::DomNodeTypeOf(12), DomNodeType::Notation);
}

// The source form takes an element of up to 4096 characters of markup.
TEST_F(StatusFixture, TheSourceFormTakesElementsUpToTheLimit)
{
    // "<r>" + text + "</r>" is 7 characters of markup around the text.
    Open(QStringLiteral("<d><r>%1</r><r>%2</r></d>")
             .arg(QString(4089, QLatin1Char('x')), QString(4090, QLatin1Char('y'))));
    frmView::ElementRef form;
    ASSERT_EQ(Select(QStringLiteral("/d/r[1]")).xml().size(), 4096);
    ASSERT_TRUE(view->BuildSourceForm(Select(QStringLiteral("/d/r[1]")), form, 4096, 8192));
    const QList<HtmlElement*> children = ElementChildren(form.get());
    ASSERT_FALSE(children.isEmpty());
    EXPECT_EQ(children[0]->value(), Select(QStringLiteral("/d/r[1]")).xml());
    EXPECT_EQ(children[0]->rows(), 6);

    manager().ClearStatus();
    EXPECT_FALSE(view->BuildSourceForm(Select(QStringLiteral("/d/r[2]")), form, 4096, 8192));
    EXPECT_EQ(form, nullptr);
    EXPECT_FALSE(manager().StatusOk());
    EXPECT_EQ(manager().StatusMessage(),
              QStringLiteral("Length of XML source exceeds limitation.  Select element with less data."));
    // Not an element: no form, and nothing said.
    manager().ClearStatus();
    EXPECT_FALSE(view->BuildSourceForm(Select(QStringLiteral("/d/r[1]/text()")), form, 4096, 8192));
    EXPECT_TRUE(manager().StatusOk());
}

} // namespace
} // namespace viewtest
