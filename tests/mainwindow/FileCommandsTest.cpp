/*
 * Exercises opening, creating, saving, closing and printing from the main window, with files in
 * the fixture's folder and the user's part scripted. Message boxes are recorded in messages and
 * answered with the number in answer, unless a test installs its own hook. File and printer
 * dialogs are answered by a CommonDialogDouble, the New dialog by a runner. These answers must be
 * set before the command runs. The codes are 1 for OK, 2 for Cancel, 6 for Yes and 7 for No.
 * Afterwards the tests compare windows, documents, files on disk and messages.
 */
#include "FileFixture.h"

#include "CommonDialogDouble.h"
#include "mainwindow/RecentLists.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"
#include "mainwindow/frmXmlFileNew.h"
#include "platform/ui/PanelStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using qrx::test::CommonDialogDouble;

class FileCommands : public FileFixture
{
protected:
    // Counts child windows of either kind, so a browser window adds one just as a document view
    // does.
    int Windows() const { return int(window->MdiArea()->subWindowList().size()); }
    // Asks for the current child window, which Qt reports even while the application itself is not
    // active; the active child could be null then.
    frmView* Active() const { return frmMain::ViewOf(window->MdiArea()->currentSubWindow()); }

    // Opens a file and lets its view render.
    frmView* Open(const QString& path)
    {
        frmView* view = nullptr;
        // A failed open marks the test as failed but does not end it, so a test that depends on
        // the view asserts on the pointer itself.
        EXPECT_TRUE(window->OpenFile(path, view)) << path.toStdString();
        QCoreApplication::processEvents();
        return view;
    }

    // Every File > New answers with these values and OK.
    void AnswerNewDialog(const QString& elementName)
    {
        // The runner is called with the dialog in place of showing it to a user. It stays
        // installed after this function returns, so the element name is captured by value.
        frmMainTestAccess::SetDialogRunner(*window, [elementName](QDialog& dialog) {
            // Casting to a reference throws if some other dialog arrives, so an unexpected dialog
            // cannot pass unnoticed.
            auto& d = dynamic_cast<frmXmlFileNew&>(dialog);
            d.findChild<QLineEdit*>(QStringLiteral("txtDocumentElementName"))->setText(elementName);
            d.findChild<QLineEdit*>(QStringLiteral("txtEncName"))->setText(QStringLiteral("UTF-8"));
            // Goes through the dialog's own OK handling after the fields are filled, so the
            // returned code is the one the dialog itself decided on.
            d.OkClick();
            return int(d.result());
        });
    }
};

TEST_F(FileCommands, OpeningAnOpenFileActivatesItsViewWhateverTheSpelling)
{
    Start();
    const QString a = Write("a.xml", "<a/>");
    Write("A.xml", "<A/>");
    ASSERT_TRUE(QFile::link(a, QDir(folder).filePath("link.xml")));
    frmView* first = Open(a);
    ASSERT_NE(first, nullptr);
    frmView* other = Open(Write("b.xml", "<b/>"));
    EXPECT_EQ(Active(), other);

    // The three spellings are the plain path, a detour through a parent folder and a symbolic
    // link. They name one file, so each must bring back the first view and leave the count at two
    // windows.
    for (const QString& spelling : {a, folder + "/sub/../a.xml", folder + "/link.xml"}) {
        // The other window is put in front before each attempt; otherwise the first view would be
        // active already and the check on Active would prove nothing.
        window->MdiArea()->setActiveSubWindow(SubWindowOf(other));
        frmView* view = nullptr;
        EXPECT_TRUE(window->OpenFile(spelling, view)) << spelling.toStdString();
        EXPECT_EQ(view, first) << spelling.toStdString();
        EXPECT_EQ(Active(), first) << spelling.toStdString();
        EXPECT_EQ(Windows(), 2);
    }
    // Letter case names another file on this file system.
    EXPECT_NE(Open(folder + "/A.xml"), first);
    EXPECT_EQ(Windows(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Opening a file that is already open (File > Open, as Recently Used File
// does too) gives its window the keys, page and tree, whether it was the
// active window or another one was.
TEST_F(FileCommands, OpeningAnOpenFileGivesItsWindowTheKeys)
{
    Start();
    // Qt reports a focus widget only while one of the application's windows is active, so the main
    // window is made active before focus is examined.
    QApplication::setActiveWindow(window.get());
    const QString a = Write("a.xml", "<a><b/></a>");
    frmView* first = Open(a);
    frmView* other = Open(Write("b.xml", "<b/>"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    auto* page = dynamic_cast<qrx::html::HeadlessHtmlHost*>(first->WebBrowser1());
    ASSERT_NE(page, nullptr);
    CommonDialogDouble dialogs;
    // The first pass starts with another window in front, the second with the file's own window in
    // front. In the second no window changes, so the focus cannot come as a by-product of
    // activation.
    for (frmView* from : {other, first}) {
        window->MdiArea()->setActiveSubWindow(SubWindowOf(from));
        // The dialog leaves the keys where they were before, elsewhere.
        frmMainTestAccess::ScriptTree(*window)->setFocus();
        // The page counts its focus requests over its whole life, so the test compares with the
        // count before the command instead of with a fixed number.
        const int requests = page->focusRequests();
        dialogs.ChooseFile(a);
        Item("mnuFileOpen")->trigger();
        EXPECT_EQ(Active(), first);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == first || first->isAncestorOf(focus)))
            << (focus ? focus->metaObject()->className() : "no focus");
        EXPECT_GT(page->focusRequests(), requests) << "the page";
        EXPECT_EQ(first->HtmlDocument()->activeElement(), first->HtmlBody()) << "the tree";
    }
    EXPECT_EQ(Windows(), 2);
}

TEST_F(FileCommands, MissingFileAndParseErrorsAreShownAndOpenNothing)
{
    Start();
    frmView* view = nullptr;
    // An empty path fails without a message, while a path to a file that does not exist is
    // reported with its name.
    EXPECT_FALSE(window->OpenFile(QString(), view));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(window->OpenFile(folder + "/none.xml", view));
    EXPECT_EQ(messages, QStringList{"Quorix XML Editor|File doesn't exist.\rFile : " + folder + "/none.xml"});

    messages.clear();
    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    EXPECT_FALSE(window->OpenFile(bad, view));
    ASSERT_EQ(messages.size(), 1);
    // Carriage returns divide the message into four parts: the title with the reason, the file,
    // the line and the column.
    const QStringList parts = messages[0].split('\r');
    ASSERT_EQ(parts.size(), 4) << messages[0].toStdString();
    EXPECT_TRUE(parts[0].startsWith("Parse error|")) << parts[0].toStdString();
    // The first part must be longer than the bare title and its separator, which shows that a
    // reason follows.
    EXPECT_GT(parts[0].size(), QString("Parse error|").size()) << "the reason is missing";
    EXPECT_EQ(parts[1], "File : " + bad);
    EXPECT_EQ(parts[2], "Line : 2");
    EXPECT_TRUE(parts[3].startsWith("Column : ")) << parts[3].toStdString();
    // A failed parse must leave nothing behind: no window, no entry in the document list and no
    // recently used file.
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_TRUE(window->Recent().Files().isEmpty());
}

TEST_F(FileCommands, FileOpenRemembersItsFolderAndPreselectsTheLastFile)
{
    Start();
    const QString a = Write("sub/a.xml", "<a/>");
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(a);
    Item("mnuFileOpen")->trigger();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Document()->FilePath(), a);
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Open);
    EXPECT_EQ(dialogs.calls[0].filter, "XML (*.xml)|*.xml|All (*.*)|*.*") << "the extension sets' filter";
    EXPECT_EQ(dialogs.calls[0].filterIndex, 1) << "the selected set";
    // The folder is stored without the file name, so it holds just the part up to sub.
    EXPECT_EQ(m().GetParamString(Form(), "OpenFileInitialPath", "?"), folder + "/sub");
    EXPECT_EQ(StatusText(), "");

    // The second time the dialog starts on the file chosen before.
    dialogs.Cancel();
    window->OpenFileWithDialog();
    ASSERT_EQ(dialogs.calls.size(), 2);
    // The earlier file is passed as a full path in fileName and the initial folder stays empty,
    // since the path already tells the dialog where to start.
    EXPECT_EQ(dialogs.calls[1].fileName, a);
    EXPECT_EQ(dialogs.calls[1].initDir, "");
    EXPECT_EQ(Windows(), 1);
}

TEST_F(FileCommands, UntitledNamesCountOnThroughAFailedTemplate)
{
    Start();
    AnswerNewDialog("root");
    window->NewDocument();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Document()->Title(), "Untitled 1");

    CommonDialogDouble dialogs;
    dialogs.ChooseFile(Write("broken.xml", "<a>"));
    // The failed template still uses up a number. The documents are numbered 1, then 2 is lost
    // here, then 3 for the next new document and 4 for the template that can be read.
    window->NewDocumentFromTemplate();
    EXPECT_EQ(messages, QStringList{"Quorix XML Editor|The template file could not be read."});
    EXPECT_EQ(dialogs.calls[0].filter, frmMain::FixedFileFilter(FileFilterKind::XmlOrHtml));
    EXPECT_EQ(m().GetParamString(Form(), "OpenTemplateFileDialogInitialPath", "?"), folder);

    window->NewDocument();
    EXPECT_EQ(Active()->Document()->Title(), "Untitled 3");
    dialogs.ChooseFile(Write("template.xml", "<t><x/></t>"));
    window->NewDocumentFromTemplate();
    const auto fromTemplate = Active()->Document();
    EXPECT_EQ(fromTemplate->Title(), "Untitled 4");
    // Without a path, a later save has to ask for a name, so the template file itself is not
    // overwritten by accident.
    EXPECT_FALSE(fromTemplate->HasFilePath()) << "a template's document keeps no path";
    EXPECT_EQ(fromTemplate->DomDocument().documentElement().nodeName(), "t");
    EXPECT_EQ(Windows(), 3);
}

TEST_F(FileCommands, SaveOfAnUntitledDocumentGoesToSaveAsInTheLastSaveAsFolder)
{
    Start();
    AnswerNewDialog("root");
    window->NewDocument();
    QCoreApplication::processEvents();
    // This stored folder is joined with the document's title to form the proposed name, so the
    // dialog is offered the folder followed by "/Untitled 1".
    m().SetParamString(Form(), "FileSaveAsDialogInitialPath", folder);
    const QString target = folder + "/saved.xml";
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(target);
    // The document has no path yet, so a plain Save must turn into Save As and show one dialog.
    ASSERT_TRUE(window->SaveActiveWindow());
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Save);
    EXPECT_EQ(dialogs.calls[0].fileName, folder + "/Untitled 1");
    EXPECT_EQ(dialogs.calls[0].defaultExt, "xml");
    EXPECT_TRUE(Read(target).contains("<root"));
    const auto document = Active()->Document();
    // After the save the path, the document's title, the window caption and the recent list must
    // agree on the new file.
    EXPECT_EQ(document->FilePath(), target);
    EXPECT_EQ(document->Title(), target);
    EXPECT_EQ(Active()->windowTitle(), target);
    EXPECT_EQ(window->Recent().Files(), QStringList{target});
    EXPECT_TRUE(window->Recent().Folders().isEmpty()) << "Save As adds the file only";

    // Saved once, Save writes to the file without asking.
    document->DomDocument().documentElement().setAttribute("v", "2");
    document->MarkModified();
    EXPECT_TRUE(window->SaveActiveWindow());
    EXPECT_EQ(dialogs.calls.size(), 1);
    EXPECT_TRUE(Read(target).contains("v=\"2\""));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FileCommands, SaveAsOntoItsOwnFileSavesThereAndOntoAnotherOpenFileIsRefused)
{
    Start();
    const QString own = Write("own.xml", "<own/>");
    const QString other = Write("other.xml", "<other/>");
    Open(other);
    frmView* view = Open(own);
    const auto document = view->Document();
    document->DomDocument().documentElement().setAttribute("v", "2");
    document->MarkModified();

    CommonDialogDouble dialogs;
    // The chosen target is open in another view. Saving is refused with a message and without the
    // overwrite question, and the target keeps its content.
    dialogs.ChooseFile(other);
    EXPECT_FALSE(window->SaveActiveWindowAs());
    EXPECT_EQ(dialogs.calls[0].fileName, own) << "Save As proposes the document's own path";
    EXPECT_EQ(messages, QStringList{"Quorix XML Editor|The file is already opened.  Please close the opened document "
                                    "before overwriting to the file."});
    EXPECT_EQ(Read(other), "<other/>");

    messages.clear();
    answer = 1; // OK to "Overwrite?"
    dialogs.ChooseFile(own);
    EXPECT_TRUE(window->SaveActiveWindowAs());
    EXPECT_EQ(messages, QStringList{"Confirmation|" + own + "\r\nOverwrite?"}) << "the question names the file";
    EXPECT_TRUE(Read(own).contains("v=\"2\""));
    // Besides writing the file, the save must reset the document's changed state, or closing it
    // would ask about changes that are already on disk.
    EXPECT_TRUE(document->Unchanged());
    EXPECT_EQ(document->FilePath(), own);
}

TEST_F(FileCommands, OverwriteCancelledLeavesTheFileUntouched)
{
    Start();
    const QString existing = Write("existing.xml", "<keep/>");
    AnswerNewDialog("root");
    window->NewDocument();
    QCoreApplication::processEvents();
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(existing);
    // Cancelling the overwrite question ends the whole save. The document stays without a path,
    // and the chosen file is not added to the recent list.
    answer = 2;
    EXPECT_FALSE(window->SaveActiveWindow());
    EXPECT_EQ(messages, QStringList{"Confirmation|" + existing + "\r\nOverwrite?"});
    EXPECT_EQ(Read(existing), "<keep/>");
    EXPECT_FALSE(Active()->Document()->HasFilePath());
    EXPECT_TRUE(window->Recent().Files().isEmpty());
}

TEST_F(FileCommands, AFailedSaveShowsItsReasonAndKeepsTheDocumentChanged)
{
    Start();
    const QString path = Write("gone/doc.xml", "<doc/>");
    frmView* view = Open(path);
    view->Document()->MarkModified();
    // The folder is removed after the document was opened, so the save itself fails and not the
    // opening.
    QDir(folder + "/gone").removeRecursively();
    EXPECT_FALSE(window->SaveActiveWindow());
    ASSERT_EQ(messages.size(), 1);
    // The document and the folder it lacks, both named.
    EXPECT_TRUE(messages[0].startsWith("Quorix XML Editor|" + path)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("The folder does not exist: " + folder + "/gone")) << messages[0].toStdString();
    // The status bar has one line: the same text, its lines joined.
    EXPECT_EQ(StatusText(), path + QString::fromUtf8(" \u2014 The folder does not exist: ") + folder + "/gone");
    EXPECT_FALSE(view->Document()->Unchanged());
    // A status left behind would be taken for the result of a later command, so it has to be clear
    // once the message was shown.
    EXPECT_TRUE(m().StatusOk()) << "the status is cleared once shown";
}

// Ctrl+S over a file another program changed asks first; a declined save
// adds no error box to the question, and the document stays changed.
TEST_F(FileCommands, SavingOverAnotherProgramsChangeIsAskedFirst)
{
    Start();
    const QString path = Write("doc.xml", "<doc/>");
    frmView* view = Open(path);
    view->Document()->MarkModified();
    // Rewriting the file behind the editor's back makes its content differ from what was opened.
    // The next save has to notice this before it writes.
    Write("doc.xml", "<doc>theirs</doc>");
    answer = 7;
    EXPECT_FALSE(window->SaveActiveWindow());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Confirmation|" + path)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("changed by another program")) << messages[0].toStdString();
    EXPECT_EQ(Read(path), "<doc>theirs</doc>");
    EXPECT_FALSE(view->Document()->Unchanged());
    // The declined save still leaves a note in the status text, though the question is the one
    // message box shown.
    EXPECT_TRUE(StatusText().contains("not saved")) << StatusText().toStdString();

    messages.clear();
    // With Yes the document's own content replaces the other program's text. The comparison trims
    // the file, so white space round the element does not count.
    answer = 6;
    EXPECT_TRUE(window->SaveActiveWindow());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(Read(path).trimmed(), "<doc/>");
    EXPECT_TRUE(view->Document()->Unchanged());
}

// A question whose first answer writes over a file answers Enter with the safe one: the file on
// disk stays as it is, and the document stays changed.
TEST_F(FileCommands, EnterToAQuestionThatWouldOverwriteLeavesTheFile)
{
    Start();
    // Each box is answered as Enter in the real box would answer it.
    QList<int> codes;
    // The hook replaces the fixed answer with a real message box. It is shown, receives the Return
    // key, and whichever button that clicks is translated into the answer code, or 0 if none was
    // clicked. The result therefore depends on the box's default button.
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int buttons, const QString& title) {
        messages << title + QLatin1Char('|') + prompt;
        codes << buttons;
        const auto box = frmMainTestAccess::MakeMessageBox(prompt, buttons, title);
        box->show();
        QTest::keyClick(box.get(), Qt::Key_Return);
        return box->clickedButton() ? frmMainTestAccess::MessageBoxAnswer(box->standardButton(box->clickedButton()))
                                    : 0;
    });
    struct Case
    {
        const char* what;
        const char* asked;
        // Receives the path of the document's file, from which the Save As case derives its
        // target.
        std::function<bool(const QString& file)> save; // the save, once the document is changed
    };
    CommonDialogDouble dialogs;
    const Case cases[] = {
        {"Save over another program's change", "changed by another program",
         [&](const QString&) { return window->SaveActiveWindow(); }},
        {"Save As onto an existing file", "Overwrite?",
         [&](const QString& file) {
             // For doc2.xml the target is doc2.xml.other.xml, which the loop has written before
             // this runs. The overwrite question depends on that file being there.
             dialogs.ChooseFile(file + QStringLiteral(".other.xml"));
             return window->SaveActiveWindowAs();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case, doc1.xml and doc2.xml, keeps the files of one case out of
        // the other.
        const QString path = Write(QStringLiteral("doc%1.xml").arg(++n), "<doc/>");
        Write(QFileInfo(path).fileName() + QStringLiteral(".other.xml"), "<other/>");
        frmView* view = Open(path);
        view->Document()->DomDocument().documentElement().setAttribute("mine", "1");
        view->Document()->MarkModified();
        // The file changes on disk after the view was opened and edited, so the save meets a file
        // that is no longer the one it read. The Save As case must leave this file alone too.
        Write(QFileInfo(path).fileName(), "<doc>theirs</doc>");
        messages.clear();
        codes.clear();
        EXPECT_FALSE(c.save(path));
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.asked))) << messages[0].toStdString();
        EXPECT_EQ(Read(path), "<doc>theirs</doc>");
        EXPECT_EQ(Read(path + QStringLiteral(".other.xml")), "<other/>");
        EXPECT_FALSE(view->Document()->Unchanged());
        EXPECT_EQ(view->Document()->FilePath(), path);
        // The document is still changed at this point, so the windows are closed without asking.
        // The next case then starts with none open.
        window->CloseAllWindows(false);
    }
}

// Ctrl+S on a file made read-only offers Save As; the read-only file stays.
TEST_F(FileCommands, ARead_onlyFileIsSavedUnderAnotherNameWhenTheUserAgrees)
{
    Start();
    const QString path = Write("ro.xml", "<ro/>");
    frmView* view = Open(path);
    view->Document()->MarkModified();
    // Write permission is withdrawn after opening, so the obstacle appears at save time. The Yes
    // set below accepts the offer, and the dialog then supplies copy.xml.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(folder + "/copy.xml");
    answer = 6;
    EXPECT_TRUE(window->SaveActiveWindow());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].contains("read-only")) << messages[0].toStdString();
    // The view now belongs to the copy, so later saves go there and not back to the read-only
    // file.
    EXPECT_EQ(view->Document()->FilePath(), folder + "/copy.xml");
    EXPECT_EQ(Read(path), "<ro/>");
    EXPECT_EQ(Read(folder + "/copy.xml").trimmed(), "<ro/>");
}

TEST_F(FileCommands, SaveAllShowsWhatItCouldNotSave)
{
    Start();
    frmView* good = Open(Write("good.xml", "<good/>"));
    frmView* lost = Open(Write("lost/lost.xml", "<lost/>"));
    good->Document()->MarkModified();
    lost->Document()->MarkModified();
    QDir(folder + "/lost").removeRecursively();
    // One document can be saved and the other cannot. The command returns false and its message
    // names the failed file alone, yet the good document is written and counts as unchanged.
    EXPECT_FALSE(frmMainTestAccess::SaveAll(*window));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error|" + folder + "/lost/lost.xml: ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("The folder does not exist: " + folder + "/lost")) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains("good.xml"));
    EXPECT_NE(StatusText(), "All documents have been saved to files.");
    EXPECT_TRUE(good->Document()->Unchanged());

    messages.clear();
    answer = 7; // drop the lost document's changes
    // Once the document that cannot be saved is closed, the same command succeeds and the status
    // text may claim that everything was saved.
    SubWindowOf(lost)->close();
    EXPECT_TRUE(frmMainTestAccess::SaveAll(*window));
    EXPECT_EQ(StatusText(), "All documents have been saved to files.");
}

TEST_F(FileCommands, CloseAllAsksForEachChangedDocumentAndStopsAtCancel)
{
    Start();
    frmView* first = Open(Write("first.xml", "<first/>"));
    frmView* second = Open(Write("second.xml", "<second/>"));
    first->Document()->MarkModified();
    second->Document()->MarkModified();
    // Visited from the last: No drops the second's changes, Cancel keeps the first.
    QList<int> answers{7, 2};
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int buttons, const QString& title) {
        messages << title + '|' + prompt + '|' + QString::number(buttons);
        return answers.isEmpty() ? 2 : answers.takeFirst();
    });
    EXPECT_FALSE(window->CloseAllWindows(true));
    // Each recorded entry is the title, the prompt and the button code. The title is the file's
    // path, and the prompt repeats it after a carriage return.
    EXPECT_EQ(messages, (QStringList{folder + "/second.xml|Save changes?\r" + folder + "/second.xml|3",
                                     folder + "/first.xml|Save changes?\r" + folder + "/first.xml|3"}));
    // The second document was closed before Cancel was given, and that is not taken back: one of
    // the two remains. The list is read from index 1.
    ASSERT_EQ(DocumentGlobals::DocumentList().Count(), 1);
    EXPECT_EQ(DocumentGlobals::DocumentList().Item(1)->FilePath(), folder + "/first.xml");
    EXPECT_EQ(Read(folder + "/second.xml"), "<second/>");

    // Yes saves the document to its file before it closes.
    answers = {6};
    EXPECT_TRUE(window->CloseAllWindows(true));
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_TRUE(Read(folder + "/first.xml").startsWith("<first"));
}

// A Cancel on the first question keeps every window open: the unchanged ones are not closed
// and the other changed ones are not asked about.
TEST_F(FileCommands, CloseAllCancelledAtTheFirstQuestionClosesNothing)
{
    Start();
    frmView* changed = Open(Write("changed.xml", "<changed/>"));
    // The unchanged file is opened between the two changed ones. Closing it would need no
    // question, so a window count of three shows that nothing is closed before the questions are
    // settled.
    Open(Write("unchanged.xml", "<unchanged/>"));
    frmView* last = Open(Write("last.xml", "<last/>"));
    changed->Document()->MarkModified();
    last->Document()->MarkModified();
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int, const QString& title) {
        messages << title + '|' + prompt;
        return 2; // Cancel
    });
    EXPECT_FALSE(window->CloseAllWindows(true));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(folder + "/last.xml|")) << messages[0].toStdString();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 3);
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 3);
}

TEST_F(FileCommands, ClosingOneOfTwoViewsAsksNothingAndCloseWorksOnBrowsersToo)
{
    Start();
    frmView* view = Open(Write("doc.xml", "<doc/>"));
    // The second view is built by hand and given the first view's document, so two windows show
    // one document.
    auto second = new frmView;
    frmMainTestAccess::AddChildWindow(*window, second)->show();
    second->AttachDocument(view->Document());
    // The document is changed, yet closing one view loses nothing while the other still holds it.
    // That is why no question may appear.
    view->Document()->MarkModified();
    window->MdiArea()->setActiveSubWindow(SubWindowOf(second));
    window->CloseActiveWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Windows(), 1);

    OpenBrowser();
    // The same command must close a browser window, which has no document behind it. The count
    // goes from two back to one.
    Item("mnuFileClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Windows(), 1);
}

// Closing the active window brings back the one used just before it, as the
// system's multiple-document windows do, not the next one opened: the keys
// then go where the user was.
TEST_F(FileCommands, ClosingTheActiveWindowBringsBackTheOneUsedBeforeIt)
{
    Start();
    frmView* a = Open(Write("a.xml", "<a/>"));
    frmView* b = Open(Write("b.xml", "<b/>"));
    frmView* c = Open(Write("c.xml", "<c/>"));
    frmView* d = Open(Write("d.xml", "<d/>"));
    ASSERT_TRUE(a && b && c && d);
    // After this loop the windows, from the latest used to the earliest, are c, b, d, a. Closing c
    // must bring back b, and closing b must bring back d, which leaves d and a.
    for (frmView* used : {b, c})
        window->MdiArea()->setActiveSubWindow(SubWindowOf(used));
    Item("mnuFileClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), b) << "not d, the next one opened";
    Item("mnuFileClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Active(), d);
    EXPECT_EQ(Windows(), 2);
}

TEST_F(FileCommands, TheSaveDialogTakesItsDefaultExtensionFromTheChosenFilter)
{
    // A filter is a row of label and pattern pairs, and the index counts pairs from 1. For
    // "XML|*.xml;*.xsl|All|*.*" index 1 picks "*.xml;*.xsl", whose first pattern gives "xml".
    // Index 0 and index 3 lie outside the two pairs and give nothing.
    const struct
    {
        const char* filter;
        int index;
        const char* extension;
    } cases[] = {
        {"XML|*.xml;*.xsl|All|*.*", 1, "xml"},
        {"XML|*.xml;*.xsl|All|*.*", 2, ""}, // "*" is no extension
        {"XML|*.xml;*.xsl|All|*.*", 0, ""}, // no set selected
        {"XML|*.xml;*.xsl|All|*.*", 3, ""},
        {"Text|*.txt", 1, "txt"},
        {"Any|*|XML|*.xml", 1, ""}, // a pattern without a dot lends none from the next pair
        {"Data|data.tar.gz", 1, "tar.gz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogs::DefaultExtension(c.filter, c.index), c.extension) << c.filter << " #" << c.index;

    // With no extension set selected the dialog gets none.
    Start();
    m().FileExtSetting().SelectSet(QString());
    AnswerNewDialog("root");
    window->NewDocument();
    QCoreApplication::processEvents();
    CommonDialogDouble dialogs;
    dialogs.Cancel();
    EXPECT_FALSE(window->SaveActiveWindowAs());
    EXPECT_EQ(dialogs.calls[0].defaultExt, "");
    // The filter index is still 1 here, although the default extension is empty: the two are
    // settled separately.
    EXPECT_EQ(dialogs.calls[0].filterIndex, 1);
}

TEST_F(FileCommands, ToolbarAndPropertiesReachTheFileCommands)
{
    Start();
    AnswerNewDialog("root");
    // Toolbar buttons are reached by their keys and must lead to the same commands as the menu,
    // including the scripted New dialog.
    frmMainTestAccess::ToolbarButtonClick(*window, "New");
    ASSERT_EQ(Windows(), 1);
    QCoreApplication::processEvents();
    // A document without a path gets a message of its own that ends in an empty path, where a
    // saved document shows its file.
    frmMainTestAccess::ShowDocumentProperties(*window);
    EXPECT_EQ(messages, QStringList{"Quorix XML Editor|This document is not saved to a file.\r\nFile Path : "});

    const QString path = Write("p.xml", "<p/>");
    CommonDialogDouble dialogs;
    dialogs.ChooseFile(path);
    frmMainTestAccess::ToolbarButtonClick(*window, "Open");
    EXPECT_EQ(Windows(), 2);
    QCoreApplication::processEvents();
    messages.clear();
    frmMainTestAccess::ShowDocumentProperties(*window);
    EXPECT_EQ(messages,
              QStringList{"Quorix XML Editor|This document has been saved to a file.\r\nFile Path : " + path});

    FakeBrowserWindow* browser = OpenBrowser();
    // With a browser window in front, saving is handed to that window and no document is written.
    // Save and Save As both end in SavePageAs, so three calls leave three entries.
    EXPECT_TRUE(window->SaveActiveWindow());
    EXPECT_EQ(browser->Calls, QStringList{"SavePageAs"});
    // A cancelled or failed page save reaches the caller (automation's Save) as False.
    browser->DialogResult = false;
    EXPECT_FALSE(window->SaveActiveWindow());
    EXPECT_FALSE(window->SaveActiveWindowAs());
    EXPECT_EQ(browser->Calls, (QStringList{"SavePageAs", "SavePageAs", "SavePageAs"}));
}

} // namespace

namespace {

// The class is declared in the earlier unnamed namespace. Unnamed namespaces in one source file
// are the same namespace, so the fixture can be used here as it stands.
TEST_F(FileCommands, PageSetupAsksBeforePrintingAndStopsAtCancel)
{
    Start();
    QStringList asked;
    // Accepts each question with OK and records the prompt, the button code and the title, so an
    // empty list shows that no question was put.
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int buttons, const QString& title) {
        asked << QStringLiteral("%1|%2|%3").arg(prompt).arg(buttons).arg(title);
        return 1;
    });
    CommonDialogDouble dialogs;
    dialogs.Cancel();
    Item("mnuFilePageSetup")->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Printer);
    EXPECT_EQ(dialogs.calls[0].dialogTitle, "Page Setup");
    EXPECT_TRUE(asked.isEmpty()) << "a cancelled printer dialog ends the command";

    // Accepted, the question follows; with no document window printing does nothing.
    dialogs.Then([](CommonDialog&) { return true; });
    Item("mnuFilePageSetup")->trigger();
    EXPECT_EQ(asked, QStringList{"Start Printing?|1|Confirmation"});
    // The print item is also tried by itself with no child window open. It must neither fail nor
    // open a window.
    Item("mnuFilePrintPrint")->trigger();
    EXPECT_EQ(Windows(), 0);
}

} // namespace
