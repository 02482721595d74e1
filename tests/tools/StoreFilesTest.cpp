#include "StoresFixture.h"

namespace {

using namespace storestest;

class StoreFilesTest : public StoresTest
{
protected:
    // A start-up's load of every store and the shut-down's save.
    void RunOnce()
    {
        NewStores();
        Manager& m = *GlobalModule::gManager;
        ASSERT_TRUE(m.LoadAllSettings());
        EXPECT_TRUE(m.SaveAllSettings().isEmpty());
        GlobalModule::gManager.reset();
    }
};

// Each fixture is loaded, normalised with new ids and written back in
// UTF-16 with its declaration; what the program wrote loads back unchanged.
TEST_F(StoreFilesTest, FixturesRoundTrip)
{
    const char* const stores[] = {"palette", "tools", "bookmark"};
    for (const char* store : stores) {
        const QString in = Fixture((QLatin1String(store) + QStringLiteral("-in.xml")).toLatin1().constData());
        WriteFile(SettingsPath((QLatin1String(store) + QStringLiteral(".xml")).toLatin1().constData()), ReadFile(in));
    }
    RunOnce();
    for (const char* store : stores) {
        SCOPED_TRACE(store);
        const QByteArray name = QByteArray(store) + ".xml";
        const QByteArray first = ReadFile(SettingsPath(name.constData()));
        ASSERT_TRUE(first.startsWith("\xff\xfe"));
        const QByteArray expected = ReadFile(Fixture((QByteArray(store) + "-out.xml").constData()));
        EXPECT_EQ(FromUtf16File(first), QString::fromUtf8(expected));
    }
    RunOnce();
    for (const char* store : stores) {
        const QByteArray name = QByteArray(store) + ".xml";
        EXPECT_EQ(FromUtf16File(ReadFile(SettingsPath(name.constData()))),
                  QString::fromUtf8(ReadFile(Fixture((QByteArray(store) + "-out.xml").constData()))))
            << store;
    }
}

// A fresh user gets the shipped defaults, and the program writes them back
// byte for byte: they are what a fresh store holds.
TEST_F(StoreFilesTest, ShippedDefaultsAreWhatTheProgramWrites)
{
    RunOnce();
    for (const char* name : {"palette.xml", "tools.xml", "bookmark.xml", "file.xml"}) {
        const QByteArray shipped = ReadFile(programFolder + QStringLiteral("/Setting/") + QLatin1String(name));
        ASSERT_FALSE(shipped.isEmpty()) << name;
        EXPECT_EQ(FromUtf16File(ReadFile(SettingsPath(name))), FromUtf16File(shipped)) << name;
        EXPECT_EQ(ReadFile(SettingsPath(name)), shipped) << name;
    }
    // Without any default the stores start empty and normalised, which is
    // what the defaults hold.
    for (const char* name : {"palette.xml", "tools.xml", "bookmark.xml"}) {
        QFile::remove(programFolder + QStringLiteral("/Setting/") + QLatin1String(name));
        QFile::remove(SettingsPath(name));
    }
    RunOnce();
    for (const char* name : {"palette.xml", "tools.xml", "bookmark.xml"}) {
        const QByteArray written = ReadFile(SettingsPath(name));
        const QByteArray shipped = ReadFile(QStringLiteral(QRX_SOURCE_DIR "/data/Setting/") + QLatin1String(name));
        EXPECT_EQ(FromUtf16File(written), FromUtf16File(shipped)) << name;
        EXPECT_EQ(written, shipped) << name;
    }
}

// A store that does not parse, or has another root, is not written over:
// it is still as the user left it after the shut-down.
TEST_F(StoreFilesTest, UnusableStoresAreLeftAsTheyAre)
{
    const char* const names[] = {"palette.xml", "tools.xml", "bookmark.xml", "file.xml"};
    for (const char* name : names)
        WriteFile(SettingsPath(name), QByteArray("<broken><") + name);
    RunOnce();
    for (const char* name : names)
        EXPECT_EQ(ReadFile(SettingsPath(name)), QByteArray("<broken><") + name) << name;
    for (const char* name : names)
        WriteFile(SettingsPath(name), QByteArray("<other/>"));
    RunOnce();
    for (const char* name : names)
        EXPECT_EQ(ReadFile(SettingsPath(name)), QByteArray("<other/>")) << name;
}

} // namespace
