#include "TestMain.h"

#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/Xslt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace qrx::test {
namespace {

std::vector<void (*)()>& hooks()
{
    static std::vector<void (*)()> h;
    return h;
}

QString g_config, g_runtime, g_temp;

} // namespace

BeforeApplication::BeforeApplication(void (*fn)())
{
    hooks().push_back(fn);
}
QString ConfigHome()
{
    return g_config;
}
QString RuntimeDir()
{
    return g_runtime;
}
QString TempRoot()
{
    return g_temp;
}

QString DataPackageDir(const QString& package)
{
    return QStringLiteral(QRX_DATA_PACKAGES_DIR "/node_modules/") + package;
}

bool MissingDataFails()
{
    const QByteArray ci = qgetenv("CI");
    return !ci.isEmpty() && ci != "0" && ci.toLower() != "false";
}

} // namespace qrx::test

int main(int argc, char** argv)
{
    // As the editor does, before any thread can be inside libxml2.
    qrx::xml::LibxmlMemory::install();
    // The test programs live apart from the program folder.
    qrx::xml::xslt::setWorkerProgram(QStringLiteral(QRX_XSLT_WORKER));
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // Never touch the real user's settings, lock files or caches.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qrx-test-XXXXXX"));
    if (!root.isValid())
        return 2;
    const QString base = root.path();
    const char* names[] = {"home", "config", "data", "cache", "runtime", "tmp"};
    for (const char* n : names)
        QDir(base).mkpath(QString::fromLatin1(n));
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto set = [&](const char* var, const char* sub) {
        const QByteArray path = QFile::encodeName(base + QLatin1Char('/') + QLatin1String(sub));
        setenv(var, path.constData(), 1);
    };
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "config");
    set("XDG_DATA_HOME", "data");
    set("XDG_CACHE_HOME", "cache");
    set("XDG_RUNTIME_DIR", "runtime");
    set("TMPDIR", "tmp");
    // The baseline every test runs in, whether started by CTest, the test script or by
    // hand; a test that needs another zone or locale sets it itself.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Headless means no display server at all: given one, the offscreen platform and the web
    // engine make their OpenGL contexts on it (GLX), and a test dies with it when it goes away.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // The machine's XML catalog (/etc/xml/catalog) differs from one machine to the next: tests
    // read none unless they make their own.
    setenv("XML_CATALOG_FILES", "", 1);
    setenv("TZ", "UTC", 0);
    setenv("LANG", "C.UTF-8", 0);
    // The web engine refuses to start as root with its sandbox on, and has no GPU here.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        for (const char* f : {"--disable-gpu", "--no-sandbox"}) {
            if (!flags.contains(f))
                flags += QByteArray(" ") + f;
        }
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    qrx::test::g_config = base + QStringLiteral("/config");
    qrx::test::g_runtime = base + QStringLiteral("/runtime");
    qrx::test::g_temp = base + QStringLiteral("/tmp");

    for (auto fn : qrx::test::hooks())
        fn();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
