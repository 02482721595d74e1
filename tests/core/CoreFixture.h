/*
 * Gives the core tests a throw-away program folder, byte-level file helpers and a main window that
 * records calls instead of showing anything. The fixture builds the folder before a test; the test
 * then calls NewManager(), which puts a controller with recording store loaders into the global
 * slot, and the other accessors read it from there. Shutting the globals down after the test ends
 * the controller while its folder still exists.
 */
#pragma once

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/TempFolder.h"
#include "RecordingStoreLoaders.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace coretest {

// A program folder of its own per test: Setting/ and AppData/ copied from
// the built program folder, so that tests can change the defaults.
inline QString MakeProgramFolder(const QTemporaryDir& dir)
{
    const QString src = QStringLiteral(QRX_PROGRAM_DIR);
    for (const char* sub : {"Setting", "AppData"}) {
        const QString from = QDir(src).filePath(QString::fromLatin1(sub));
        const QString to = QDir(dir.path()).filePath(QString::fromLatin1(sub));
        QDir().mkpath(to);
        // Only plain files directly in the two folders are copied, not subfolders.
        for (const QString& f : QDir(from).entryList(QDir::Files))
            QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f));
    }
    return dir.path();
}

// A failed ASSERT leaves this helper but not the calling test, which runs on without the file. The
// file is closed on return, so the bytes can be read back at once.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A file that can't be opened gives the same empty result as an empty file.
inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QByteArray Utf16(const QString& text)
{
    QByteArray out("\xff\xfe", 2);
    // The size counts 16-bit units, hence the doubling: "ab" gives 2 mark bytes plus 4. The units
    // are copied in host byte order, which fits the mark on little-endian machines.
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

inline QString FromUtf16File(const QByteArray& bytes)
{
    // Without the byte order mark the bytes are taken as UTF-8, so a test can read either kind of
    // file.
    if (!bytes.startsWith("\xff\xfe"))
        return QString::fromUtf8(bytes);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// A main window that records what the controller asks of it.
class RecordingMainWindow : public MainWindowServices
{
public:
    QStringList opened;
    QList<QPair<QString, int>> help;
    QStringList messages;
    // Optional hook that runs after the path is recorded, so it already sees the path in the
    // opened list.
    std::function<void(const QString&)> onOpen;

    bool OpenFile(const QString& path) override
    {
        opened << path;
        if (onOpen)
            onOpen(path);
        return true;
    }
    void ShowHelp(const QString& file, qrx::shell::HelpCommand command, int id) override
    {
        help.append({file, id});
        EXPECT_EQ(command, qrx::shell::HelpCommand::ByContextId);
    }
    void ShowMessage(const QString& text, const QString& title) override
    {
        messages << title + QStringLiteral("|") + text;
    }
};

// Each test gets fresh globals and a program folder of its own.
class CoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        programFolder = MakeProgramFolder(m_program);
    }
    void TearDown() override { GlobalModule::Shutdown(); }

    // A controller with its folders computed, as the start-up leaves it,
    // with stand-in store loaders.
    Manager& NewManager()
    {
        // The global is set first because the loaders are built with a reference to the manager. A
        // second call replaces the earlier manager, so references to that one must not be used any
        // more.
        GlobalModule::gManager = std::make_unique<Manager>(programFolder);
        Manager& m = *GlobalModule::gManager;
        m.SetStoreLoaders(std::make_unique<RecordingStoreLoaders>(m));
        m.InitFolders();
        return m;
    }
    RecordingStoreLoaders& Loaders() const
    {
        // Valid only after NewManager(), which installs this loader type; the cast itself checks
        // nothing.
        return static_cast<RecordingStoreLoaders&>(*GlobalModule::gManager->StoreLoaders());
    }
    QString SettingsPath(const char* name) const
    {
        return QDir(qrx::test::ConfigHome()).filePath(QStringLiteral("Talvesk/Quorix/") + QLatin1String(name));
    }

    QString programFolder;

private:
    // Deleted together with the fixture, which happens after TearDown().
    QTemporaryDir m_program;
};

} // namespace coretest
