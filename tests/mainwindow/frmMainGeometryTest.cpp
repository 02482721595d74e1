#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "mainwindow/frmMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using qrx::xml::DomElement;

const char* const kDpiVariable = "QRX_TEST_FONT_DPI";

// Loads FormMain's place into a window and stores it again, as one run of the
// editor does; answers the four params afterwards.
QList<int> oneRun(const QList<int>& stored)
{
    Manager& m = *GlobalModule::gManager;
    const DomElement form = m.GetSettingsObject(QStringLiteral("FormMain"), true);
    const char* names[] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i)
        m.SetParamLong(form, QString::fromLatin1(names[i]), stored[i]);
    frmMain window;
    window.LoadHandler();
    window.show();
    window.UnloadHandler();
    QList<int> after;
    for (const char* name : names)
        after << m.GetParamLong(form, QString::fromLatin1(name), -1);
    return after;
}

class frmMainGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        GlobalModule::gManager->InitFolders();
        ASSERT_TRUE(GlobalModule::gManager->PrepareSettings());
        ASSERT_TRUE(GlobalModule::gManager->LoadAllSettings());
    }
    void TearDown() override { GlobalModule::Shutdown(); }
};

} // namespace

// Stored places used to come back a few twips off after every run (200 as
// 195), so windows crept on every start; on a screen of any DPI they now come
// back as they were stored. Other DPIs run in a child process of this test.
TEST_F(frmMainGeometry, StoredPlaceComesBackUnchangedOnAnyDpi)
{
    const QList<QList<int>> places = {
        {200, 200, 9000, 6000},
        {1001, 2999, 9007, 6013},
        {8, 22, 12345, 8888},
        {-1500, 30, 10000, 7000},
    };
    for (const QList<int>& place : places) {
        QList<int> now = place;
        for (int run = 0; run < 3; ++run)
            now = oneRun(now);
        EXPECT_EQ(now, place);
    }
    const QByteArray dpi = qgetenv(kDpiVariable);
    if (!dpi.isEmpty()) {
        // The child: the scale the DPI asks for is really in effect.
        frmMain probe;
        probe.show();
        EXPECT_DOUBLE_EQ(probe.devicePixelRatioF(), dpi.toDouble() / 96.0);
        return;
    }
    for (const char* childDpi : {"120", "144", "192"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDpiVariable), QString::fromLatin1(childDpi));
        env.insert(QStringLiteral("QT_FONT_DPI"), QString::fromLatin1(childDpi));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=frmMainGeometry.StoredPlaceComesBackUnchangedOnAnyDpi")});
        ASSERT_TRUE(child.waitForFinished(60000)) << childDpi;
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << childDpi << " dpi:\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}
