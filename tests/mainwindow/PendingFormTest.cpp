#include "FileFixture.h"

#include "CommonDialogDouble.h"
#include "core/MainWindowServices.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using qrx::test::CommonDialogDouble;

// Every way a document is written or dropped, with an in-place form open on
// one of its attributes and text typed into it that no focus change has
// committed (a menu or toolbar click leaves the focus in the page).
struct Way
{
    const char* name;
    enum class Ends { Saved, SavedAs, Closed } ends;
    std::function<void(frmMain&)> run;
};

const Way kWays[] = {
    {"FileSave", Way::Ends::Saved, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileSave")->trigger(); }},
    {"ToolbarSave", Way::Ends::Saved, [](frmMain& w) { frmMainTestAccess::ToolbarButtonClick(w, "Save"); }},
    // What the automation's and a script's FileCommand save calls.
    {"AutomationSave", Way::Ends::Saved, [](frmMain& w) { static_cast<MainWindowServices&>(w).SaveActiveWindow(); }},
    {"FileSaveAs", Way::Ends::SavedAs, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileSaveAs")->trigger(); }},
    {"FileSaveAll", Way::Ends::Saved, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileSaveAll")->trigger(); }},
    {"FileClose", Way::Ends::Closed, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileClose")->trigger(); }},
    // What the automation's and a script's WindowCommand close calls.
    {"AutomationClose", Way::Ends::Closed, [](frmMain& w) { w.CloseActiveWindow(); }},
    {"FileCloseAll", Way::Ends::Closed, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileCloseAll")->trigger(); }},
    {"FileExit", Way::Ends::Closed, [](frmMain& w) { frmMainTestAccess::Item(w, "mnuFileExit")->trigger(); }},
};

class PendingForm : public FileFixture, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
protected:
    // Opens the file, opens the form of its attribute and types into it.
    void OpenAndType(const QString& name, const QString& value)
    {
        path = Write("doc.xml", kOriginal);
        frmView* opened = nullptr;
        ASSERT_TRUE(window->OpenFile(path, opened));
        QCoreApplication::processEvents();
        ASSERT_NE(opened, nullptr);
        view = opened;
        ASSERT_TRUE(WaitFor([&] { return view->IsViewReady(); }));
        ASSERT_TRUE(view->SelectXmlNode(view->Document()->DomDocument().selectSingleNode(QStringLiteral("/r/@a"))));
        ASSERT_TRUE(view->BeginEdit(ModifyMode::Node));
        HtmlElement* div = view->EditSession().EditedHtml();
        ASSERT_NE(div, nullptr);
        view->NameInputOf(div)->setValue(name);
        view->ValueTextAreaOf(div)->setValue(value);
    }
    static bool WaitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition);
    }
    QString TypedName() const
    {
        return view->NameInputOf(view->EditSession().EditedHtml())->value();
    }
    bool Asked(const QString& text) const
    {
        for (const QString& m : messages)
            if (m.contains(text))
                return true;
        return false;
    }

    using HtmlElement = qrx::html::HtmlElement;
    static constexpr char kOriginal[] = "<r a=\"1\"><b/></r>";
    QString path;
    QPointer<frmView> view;
};

// Valid text is committed first and written (or, on a close, counted as a
// change: "Save changes?" comes, and Yes writes it); text the form refuses
// stops the save or the close with the form's reason, and the form stays
// open with what was typed.
TEST_P(PendingForm, IsCommittedBeforeTheDocumentIsWrittenOrDropped)
{
    const Way& way = kWays[std::get<0>(GetParam())];
    const bool valid = std::get<1>(GetParam());
    Start();
    OpenAndType(valid ? QStringLiteral("a") : QStringLiteral("1a"), QStringLiteral("typed"));
    const QString target = QDir(folder).filePath(QStringLiteral("as.xml"));
    CommonDialogDouble dialogs;
    if (valid && way.ends == Way::Ends::SavedAs)
        dialogs.ChooseFile(target);
    // Yes to "Save changes?".
    answer = 6;
    way.run(*window);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString written = QString::fromUtf8(Read(way.ends == Way::Ends::SavedAs ? target : path));
    if (valid) {
        EXPECT_TRUE(written.contains(QLatin1String("a=\"typed\""))) << written.toStdString();
        EXPECT_EQ(Asked(QStringLiteral("Save changes?")), way.ends == Way::Ends::Closed) << messages.join('\n').toStdString();
        if (way.ends == Way::Ends::Closed) {
            EXPECT_TRUE(view.isNull());
            EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
        } else {
            ASSERT_FALSE(view.isNull());
            EXPECT_FALSE(view->EditSession().IsOpen());
            EXPECT_TRUE(view->Document()->Unchanged());
        }
        return;
    }
    EXPECT_EQ(Read(path), QByteArray(kOriginal));
    if (way.ends == Way::Ends::SavedAs) {
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_TRUE(dialogs.calls.isEmpty()) << "no file is asked for while the form refuses its text";
    EXPECT_TRUE(Asked(m().GetUiText(UiTextId::ImproperAttributeName))) << messages.join('\n').toStdString();
    EXPECT_FALSE(Asked(QStringLiteral("Save changes?"))) << messages.join('\n').toStdString();
    ASSERT_FALSE(view.isNull()) << "the window closed";
    EXPECT_TRUE(view->EditSession().IsOpen());
    EXPECT_EQ(TypedName(), QStringLiteral("1a"));
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, PendingForm, ::testing::Combine(::testing::Range(0, int(std::size(kWays))), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& p) {
                             return std::string(kWays[std::get<0>(p.param)].name)
                                    + (std::get<1>(p.param) ? "Valid" : "Refused");
                         });

// Ended without a user (a signal, the display gone): nobody can be asked, so
// valid text goes into the recovery copy; the session's end counts an open
// form as unsaved work.
using PendingFormAtTheEnd = PendingForm;

TEST_F(PendingFormAtTheEnd, TheEndOfTheProgramKeepsTheTypedText)
{
    Start();
    OpenAndType(QStringLiteral("a"), QStringLiteral("typed"));
    EXPECT_FALSE(frmMainTestAccess::CommitSessionData(*window, false)) << "the open form is unsaved work";
    ASSERT_TRUE(view->EditSession().IsOpen());

    window->EndWithoutUser();
    QCoreApplication::processEvents();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_EQ(Read(path), QByteArray(kOriginal)) << "the document's own file is not written";
    const QDir recovered(QDir(m().SettingsFolder()).filePath(QStringLiteral("Recovered")));
    const QStringList copies = recovered.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(Read(recovered.filePath(copies[0]))).contains(QLatin1String("a=\"typed\"")));
}

} // namespace
