// The XHTML Conversion wizard: what it reads from its settings, its two
// steps, the list of append targets, and the settings it writes after OK and
// Cancel alike.
#include "browser/frmXhtmlConv.h"
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/SettingsXml.h"
#include "SettingsFixture.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using qrx::xml::DomElement;
using qrx::xml::DomNode;

class ConversionWizard : public SettingsFixture
{
protected:
    static DomElement Form() { return m().GetSettingsObject(QStringLiteral("FormXhtmlConv"), true); }
    static void Store(const char* name, qint32 value) { m().SetParamLong(Form(), QLatin1String(name), value); }
    static qint32 Stored(const char* name) { return m().GetParamLong(Form(), QLatin1String(name), -99); }
    static QString File(const QString& name)
    {
        const QString path = qrx::test::TempRoot() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("<r/>");
        return path;
    }
    static void StoreTargets(const QStringList& paths)
    {
        DomElement files = m().GetChildSettingsObject(Form(), QStringLiteral("OutputFiles"), true);
        SettingsXml::RemoveAllChildren(files);
        for (const QString& p : paths)
            files.appendChild(m().CreateParamElement(QString(), p));
    }
    static QStringList StoredTargets()
    {
        QStringList list;
        const DomElement files = m().GetChildSettingsObject(Form(), QStringLiteral("OutputFiles"), false);
        for (DomNode n = files.isNull() ? DomNode() : files.firstChild(); n; n = n.nextSibling())
            list << m().ParamElementValue(n.toElement(), QString());
        return list;
    }
    static QStringList Items(QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

} // namespace

// Stored values outside their lists are clamped: an output mode of 3 creates
// a new document, a metadata mode of 7 takes the last entry, -1 the first.
TEST_F(ConversionWizard, StoredValuesAreClamped)
{
    const struct
    {
        qint32 output, filter, metadata;
        int expectedOutput, expectedFilter, expectedMetadata;
    } cases[] = {
        {3, 9, 7, 0, 2, 2},
        {-1, -1, -1, 0, 0, 0},
        {2, 1, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        Store("OutputMode", c.output);
        Store("FormatFilterMode", c.filter);
        Store("FormatMetadataMode", c.metadata);
        frmXhtmlConv w;
        EXPECT_EQ(int(w.OutputMode()), c.expectedOutput);
        EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("optOutput%1").arg(c.expectedOutput))->isChecked());
        EXPECT_EQ(int(w.FilterMode()), c.expectedFilter);
        EXPECT_EQ(w.FilterList()->currentIndex(), c.expectedFilter);
        EXPECT_EQ(int(w.MetadataMode()), c.expectedMetadata);
        EXPECT_EQ(w.MetadataList()->currentIndex(), c.expectedMetadata);
        w.FormUnload();
    }
    frmXhtmlConv w;
    EXPECT_EQ(w.MetadataList()->itemText(2), QStringLiteral("Add Dublin Core Metadata as RDF"));
    EXPECT_EQ(w.OutputXPath(), QStringLiteral("/*"));
}

// Only existing files reach the list of append targets, at most ten; Cancel
// writes the settings and the list all the same.
TEST_F(ConversionWizard, AppendTargetsAndCancel)
{
    QStringList stored;
    for (int i = 0; i < 12; ++i)
        stored << (i == 1 ? qrx::test::TempRoot() + QStringLiteral("/missing.xml")
                          : File(QStringLiteral("t%1.xml").arg(i)));
    StoreTargets(stored);
    {
        frmXhtmlConv w;
        QStringList expected = stored;
        expected.removeAt(1);
        expected = expected.mid(0, frmXhtmlConv::kMaxOutputFiles);
        EXPECT_EQ(Items(w.OutputList()), expected);
        w.FilterList()->setCurrentIndex(2);
        w.MetadataList()->setCurrentIndex(1);
        w.findChild<QCheckBox*>(QStringLiteral("chkUrlToAbsolute"))->setChecked(true);
        w.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        EXPECT_FALSE(w.Accepted());
    }
    EXPECT_EQ(Stored("FormatFilterMode"), 2);
    EXPECT_EQ(Stored("FormatMetadataMode"), 1);
    EXPECT_EQ(Stored("FormatResolveRelativeUrl"), 1);
    EXPECT_EQ(StoredTargets().size(), frmXhtmlConv::kMaxOutputFiles);
}

// Step 1 goes on to step 2 only with a valid output; OK on step 2 accepts.
// Appending needs an existing file.
TEST_F(ConversionWizard, StepsAndValidation)
{
    QStringList messages;
    {
        frmXhtmlConv w;
        w.ShowMessage = [&](const QString& text) { messages << text; };
        w.SelectOutputMode(XhtmlOutputMode::AppendToDocument);
        w.OutputList()->setEditText(qrx::test::TempRoot() + QStringLiteral("/none.xml"));
        w.OkClicked();
        EXPECT_EQ(w.Step(), 0);
        EXPECT_EQ(messages, QStringList{QStringLiteral("File doesn't exist.")});
        const QString target = File(QStringLiteral("target.xml"));
        w.OutputList()->setEditText(target);
        w.OkClicked();
        EXPECT_EQ(w.Step(), 1);
        EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cmdOk"))->text(), QStringLiteral("&OK"));
        w.OkClicked();
        EXPECT_TRUE(w.Accepted());
        EXPECT_EQ(w.OutputMode(), XhtmlOutputMode::AppendToDocument);
        EXPECT_EQ(w.OutputPath(), target);
        EXPECT_EQ(Items(w.OutputList()).value(0), target);
    }
    EXPECT_EQ(Stored("OutputMode"), 2);
}

// Browse asks the main window's save dialog, proposing the typed path; a chosen
// existing file goes to the top of the list and selects appending, a cancel
// changes nothing.
TEST_F(ConversionWizard, BrowseProposesTheTypedPathAndSelectsAppending)
{
    const QString typed = File(QStringLiteral("typed.xml"));
    const QString chosen = File(QStringLiteral("chosen.xml"));
    StoreTargets({typed});
    Store("OutputMode", 0);
    frmXhtmlConv w;
    QStringList proposed;
    QString answer;
    w.ShowSaveFileDialog = [&](const QString& proposal, QString& path) {
        proposed << proposal;
        path = answer;
        return !answer.isEmpty();
    };
    auto* browse = w.findChild<QPushButton*>(QStringLiteral("cmdBrowse"));
    browse->click();
    EXPECT_EQ(proposed, QStringList{typed});
    EXPECT_EQ(w.OutputMode(), XhtmlOutputMode::NewDocument);
    EXPECT_EQ(Items(w.OutputList()), QStringList{typed});

    answer = chosen;
    browse->click();
    EXPECT_EQ(Items(w.OutputList()), (QStringList{chosen, typed}));
    EXPECT_EQ(w.OutputPath(), chosen);
    EXPECT_EQ(w.OutputMode(), XhtmlOutputMode::AppendToDocument);
    w.FormUnload();
}
