#pragma once

#include "ViewTestSupport.h"

#include "core/MainWindowServices.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/html/HtmlText.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "tests/core/RecordingShortcutKeyDispatcher.h"

#include <QApplication>
#include <QLineEdit>

namespace viewtest {

// A main window that records what the view reports on its status bar.
class RecordingStatusWindow : public MainWindowServices
{
public:
    QList<bool> reports;         // ReportCommandResult
    QList<UiTextId> statusTexts; // SetStatusTextById

    bool OpenFile(const QString&) override { return false; }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString&, const QString&) override { }
    void ReportCommandResult(bool ok) override { reports << ok; }
    void SetStatusTextById(UiTextId text) override { statusTexts << text; }
};

// Gives the keyboard focus to the control, as the program or the user does,
// and tells the view's page that it lost it, as the engine does.
inline void MoveFocusTo(frmView& view, QWidget* to)
{
    QWidget* top = to->window();
    top->show();
    top->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == top; })) << "the window never became active";
    to->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), to);
    emit view.WebBrowser1()->lostFocus();
}

// A control of the view beside its page, as the user reaches it.
inline QWidget* ControlBesidePage(frmView& view)
{
    auto* control = view.findChild<QLineEdit*>(QStringLiteral("besidePage"));
    if (!control) {
        control = new QLineEdit(&view);
        control->setObjectName(QStringLiteral("besidePage"));
    }
    return control;
}

// A rendered view with a controller, a recording main window and shortcut
// dispatcher, and the page's event simulator.
struct EditFixture : StatusFixture
{
    void SetUp() override
    {
        StatusFixture::SetUp();
        GlobalModule::InitNodeTypeTables();
        manager().SetMainWindow(&window);
        manager().SetShortcutKeyDispatcher(&keys);
    }
    void TearDown() override
    {
        simulator.reset();
        StatusFixture::TearDown();
    }
    void OpenEdit(const QString& xml, bool preserveWhiteSpace = true)
    {
        Open(xml, preserveWhiteSpace);
        simulator = std::make_unique<qrx::html::HtmlEventSimulator>(view->HtmlDocument());
    }
    // Shows and selects the node at the path.
    HtmlElement* Show(const QString& xpath)
    {
        const DomNode node = Select(xpath);
        EXPECT_FALSE(node.isNull()) << xpath.toStdString();
        EXPECT_TRUE(view->SelectXmlNode(node)) << xpath.toStdString();
        return view->Renderer().Links().HtmlNodeOf(node);
    }
    QString Xml() const { return document->DomDocument().xml(); }
    QString Status() { return manager().StatusMessage(); }
    QString UiText(UiTextId id) { return manager().GetUiText(id); }
    // The form's controls in order: the single control, or name then value.
    QList<HtmlElement*> Controls() const
    {
        QList<HtmlElement*> out;
        if (view->EditSession().Kind() == EditKind::Source) {
            for (HtmlElement* e : view->HtmlBody()->getElementsByTagName(QStringLiteral("TEXTAREA")))
                out << e;
            return out;
        }
        for (HtmlElement* e : ElementChildren(view->ContentSpanOf(view->EditSession().EditedHtml())))
            if (e->is("INPUT") || e->is("TEXTAREA"))
                out << e;
        return out;
    }
    HtmlElement* Button(const char* id) const { return view->HtmlDocument()->getElementById(QLatin1String(id)); }
    // Fills the open form as a user would leave it.
    void Fill(const QStringList& values)
    {
        const QList<HtmlElement*> controls = Controls();
        ASSERT_EQ(controls.size(), values.size());
        for (int i = 0; i < values.size(); ++i)
            controls[i]->setValue(values[i]);
    }
    // Puts a new-node form where the insert commands would and opens it.
    HtmlElement* OpenNewForm(DomNodeType type, const QString& parentPath, const QString& referencePath = QString())
    {
        const DomNode parent = Select(parentPath);
        const DomNode reference = referencePath.isEmpty() ? DomNode() : Select(referencePath);
        if (parent.nodeType() != DomNodeType::Document) {
            EXPECT_TRUE(view->EnsureNodeRendered(parent));
        }
        if (!reference.isNull()) {
            EXPECT_TRUE(view->EnsureNodeRendered(reference));
        }
        InPlaceEditSession& session = view->EditSession();
        const bool nameValue = type == DomNodeType::Attribute || type == DomNodeType::ProcessingInstruction;
        const bool multiLine =
            type == DomNodeType::Text || type == DomNodeType::CDataSection || type == DomNodeType::Comment;
        ElementRef form = nameValue ? session.BuildNewNameValueForm(type) : session.BuildNewNodeForm(type, multiLine);
        HtmlElement* container = nullptr;
        if (type == DomNodeType::Attribute) {
            container = view->GetOrAddAttributeContainer(view->Renderer().Links().HtmlNodeOf(parent));
        } else {
            container = view->GetOrAddChildrenContainer(parent, view->Renderer().Links().HtmlNodeOf(parent));
        }
        EXPECT_NE(container, nullptr);
        if (!container)
            return nullptr;
        HtmlElement* before = reference.isNull() ? nullptr : view->OuterHtmlOfNode(reference);
        container->insertBefore(form, before);
        EXPECT_TRUE(session.OpenNewNodeForm(form.get(), type, parent, reference));
        return form.get();
    }
    using ElementRef = frmView::ElementRef;

    RecordingStatusWindow window;
    RecordingShortcutKeyDispatcher keys;
    std::unique_ptr<qrx::html::HtmlEventSimulator> simulator;
};

} // namespace viewtest
