/*
 * Tests the dialog that asks for the root element, encoding and document type of a new document,
 * both by itself and as opened by the main window's NewDocument. Fill writes the test input
 * straight into the widgets, and OkClick or CancelClick then stands in for the user's answer. On
 * the way through the window, a runner given to SetDialogRunner answers the dialog, so it has to
 * be installed before NewDocument is called. The outcome is read from the fixture's message list,
 * the stored settings and the global document list.
 */
#include "MainWindowFixture.h"

#include "mainwindow/frmXmlFileNew.h"
#include "platform/xml/DomDocumentType.h"
#include "prolog/EntityCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// The tests fill this by position, so the order of the members matters. A sixth value sets the
// encoding, as in {"root", false, 1, "", "", "UTF 8"}; a row that stops after five gets UTF-16.
struct Input
{
    QString element;
    bool docType = false;
    int publicSystem = 1; // 0 PUBLIC, 1 SYSTEM, other: neither
    QString publicId;
    QString systemId;
    QString encoding = QStringLiteral("UTF-16");
};

class NewDocumentDialog : public MainWindowFixture
{
protected:
    // The names must match the object names in the form: findChild returns null for a name it does
    // not find, and the result is used at once.
    static void Fill(frmXmlFileNew& d, const Input& in)
    {
        d.findChild<QLineEdit*>("txtDocumentElementName")->setText(in.element);
        d.findChild<QLineEdit*>("txtEncName")->setText(in.encoding);
        d.findChild<QCheckBox*>("chkIncludeDocType")->setChecked(in.docType);
        // For a value such as 5 both comparisons are false, so neither button is asked to be on.
        d.findChild<QRadioButton*>("optPublicOrSystem0")->setChecked(in.publicSystem == 0);
        d.findChild<QRadioButton*>("optPublicOrSystem1")->setChecked(in.publicSystem == 1);
        d.findChild<QComboBox*>("cboPublicId")->setEditText(in.publicId);
        d.findChild<QPlainTextEdit*>("txtSystemId")->setPlainText(in.systemId);
    }
    // File > New answered with the input and OK (then Cancel when OK is
    // refused, so that no dialog stays open).
    void NewWith(const Input& in)
    {
        // The input is captured by value, so the runner does not depend on the caller's temporary.
        // The cast is to a reference and throws if the window shows a different dialog.
        frmMainTestAccess::SetDialogRunner(*window, [in](QDialog& dialog) {
            auto& d = dynamic_cast<frmXmlFileNew&>(dialog);
            Fill(d, in);
            d.OkClick();
            if (!d.Confirmed())
                d.CancelClick();
            return int(d.result());
        });
        window->NewDocument();
        // Lets events that NewDocument has queued run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    // The fallback "?" tells a key that was never written from one stored as an empty string.
    QString Stored(const char* key)
    {
        return m().GetParamString(m().GetSettingsObject("FormXmlFileNew", true), key, "?");
    }
    std::shared_ptr<Document> Created() const
    {
        const auto& list = DocumentGlobals::DocumentList();
        // Items count from 1, so the item at Count() is the last one in the list. An empty list
        // gives null.
        return list.Count() ? list.Item(list.Count()) : nullptr;
    }
};

// The failures appear in the order element name, identifier, encoding, joined by a space. The
// identifiers matter only with a document type: {"root", false, 0, "", ""} passes. PUBLIC needs
// the public ID alone, so an empty system ID passes there, while SYSTEM needs the system ID.
TEST_F(NewDocumentDialog, OkChecksTheInputAndListsEveryFailureInOneMessage)
{
    const struct
    {
        Input in;
        QString message; // "" when the input passes
    } cases[] = {
        {{"", true, 0, "", "sys.dtd"}, "Document Element Name is empty. Public ID is empty."},
        {{"root", true, 0, "-//A//DTD A//EN", ""}, ""},
        {{"root", true, 1, "", ""}, "System ID is empty."},
        {{"root", true, 1, "pub", "a.dtd"}, ""},
        {{"root", true, 5, "pub", ""}, "System ID is empty."}, // neither chosen: SYSTEM's check
        {{"root", false, 0, "", ""}, ""},
        {{"", false, 1, "", ""}, "Document Element Name is empty."},
        {{"1root", false, 1, "", ""}, "Document Element Name is not a valid XML name."},
        {{"a:b:c", false, 1, "", ""}, "Document Element Name is not a valid XML name."},
        {{"p:root", false, 1, "", ""}, ""},
        {{"root", false, 1, "", "", "UTF 8"}, "Character Encoding is not a valid encoding name."},
        {{"root", false, 1, "", "", "8bit"}, "Character Encoding is not a valid encoding name."},
        {{"root", false, 1, "", "", ""}, ""},
        {{"root", false, 1, "", "", "Shift_JIS"}, ""},
        {{"", true, 1, "", "", "?"},
         "Document Element Name is empty. System ID is empty. Character Encoding is not a valid encoding name."},
    };
    for (const auto& c : cases) {
        // The list is shared by the whole test, so without this a row would also see the messages
        // of the rows before it.
        messages.clear();
        frmXmlFileNew dialog(window.get());
        dialog.Load();
        Fill(dialog, c.in);
        dialog.OkClick();
        EXPECT_EQ(dialog.Confirmed(), c.message.isEmpty()) << c.in.element.toStdString();
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{"Quorix XML Editor|" + c.message})
            << c.in.element.toStdString();
        dialog.Unload();
    }
}

// Cancel creates no document but still stores what was typed. The system ID is entered with a line
// break before a.dtd and comes back as one unbroken string.
TEST_F(NewDocumentDialog, ValuesAreRememberedAfterCancelWithoutLineBreaks)
{
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& d = dynamic_cast<frmXmlFileNew&>(dialog);
        Fill(d, {"root", true, 0, "-//A//DTD A//EN", "http://example.org/\r\na.dtd", "UTF-8"});
        d.CancelClick();
        return int(d.result());
    });
    window->NewDocument();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_EQ(Stored("DocumentElementName"), "root");
    EXPECT_EQ(Stored("Encoding"), "UTF-8");
    EXPECT_EQ(Stored("DocType"), "1");
    EXPECT_EQ(Stored("PublicSystem"), "0");
    EXPECT_EQ(Stored("PublicId"), "-//A//DTD A//EN");
    EXPECT_EQ(Stored("SystemId"), "http://example.org/a.dtd");

    // A second dialog shows that Load restores the fields from the stored values.
    frmXmlFileNew again(window.get());
    again.Load();
    EXPECT_EQ(again.DocumentElementName(), "root");
    EXPECT_EQ(again.Encoding(), "UTF-8");
    EXPECT_TRUE(again.IncludeDocType());
    EXPECT_TRUE(again.IsPublicId());
    EXPECT_EQ(again.PublicId(), "-//A//DTD A//EN");
    EXPECT_EQ(again.SystemId(), "http://example.org/a.dtd");
    again.Unload();
}

// Load leaves both buttons off for the stored 5. OkClick is not called here: Unload alone replaces
// the 5 with 1, the value for SYSTEM.
TEST_F(NewDocumentDialog, AStoredChoiceOfNeitherIsKeptUntilOkAndStoredBackAsSystem)
{
    m().SetParamLong(m().GetSettingsObject("FormXmlFileNew", true), "PublicSystem", 5);
    frmXmlFileNew dialog(window.get());
    dialog.Load();
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("optPublicOrSystem0")->isChecked());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("optPublicOrSystem1")->isChecked());
    EXPECT_EQ(dialog.Encoding(), "UTF-16") << "the default encoding";
    dialog.Unload();
    EXPECT_EQ(Stored("PublicSystem"), "1");
}

TEST_F(NewDocumentDialog, PickingACatalogEntryFillsTheSystemIdOnlyWhenItHasALocation)
{
    auto& catalog = qrx::prolog::EntityCatalog::Shared();
    // The catalog has to be loaded before the dialog, whose list is expected to hold one row per
    // entry.
    ASSERT_TRUE(catalog.LoadFile(QStringLiteral(QRX_PROGRAM_DIR "/AppData/entity.xml")));
    ASSERT_FALSE(catalog.Entries().isEmpty()) << "the shipped catalog";
    const QString known = catalog.Entries().first().first;
    frmXmlFileNew dialog(window.get());
    dialog.Load();
    auto* combo = dialog.findChild<QComboBox*>("cboPublicId");
    EXPECT_EQ(combo->count(), catalog.Entries().size());
    dialog.findChild<QPlainTextEdit*>("txtSystemId")->setPlainText("mine.dtd");
    // An ID the catalog does not know must leave the typed system ID alone; the known one below
    // replaces it.
    dialog.PublicIdPicked("-//Nobody//DTD Unknown//EN");
    EXPECT_EQ(dialog.SystemId(), "mine.dtd");
    dialog.PublicIdPicked(known);
    EXPECT_EQ(dialog.SystemId(), catalog.ResolvePublicId(known));
    dialog.Unload();
}

TEST_F(NewDocumentDialog, NewBuildsTheDocumentAndWritesIdentifiersWithQuotesSafely)
{
    NewWith({"root", true, 0, "-//A//DTD A//EN", "it's.dtd", "UTF-8"});
    auto doc = Created();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Title(), "Untitled 1");
    EXPECT_EQ(doc->DomDocument().documentElement().nodeName(), "root");
    const auto type = doc->DomDocument().doctype();
    ASSERT_FALSE(type.isNull());
    EXPECT_EQ(type.publicId(), "-//A//DTD A//EN");
    EXPECT_EQ(type.systemId(), "it's.dtd");
    // The apostrophe in it's.dtd rules out single quotes, so the literal has to be written in
    // double quotes.
    EXPECT_TRUE(doc->DomDocument().xml().contains("\"it's.dtd\"")) << doc->DomDocument().xml().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Both kinds of quote cannot stand in one literal: refused with the reason.
    NewWith({"second", true, 1, "", "a'b\"c.dtd"});
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
    // Stops the test here if the count is wrong, because messages[0] is read next.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Quorix XML Editor|Bad XML Document Type Declaration is found.\r\n"))
        << messages[0].toStdString();

    // A refused name never reaches the document.
    messages.clear();
    NewWith({"bad name", false, 1, "", ""});
    EXPECT_EQ(messages, QStringList{"Quorix XML Editor|Document Element Name is not a valid XML name."});
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
}

} // namespace
