#pragma once

#include <QFileInfo>
#include <QString>

namespace qrx::test {

// Runs before the application object is created (web-engine scheme registration
// and the like). Declare one at namespace scope in a test file.
struct BeforeApplication
{
    explicit BeforeApplication(void (*fn)());
};

// The per-process folders the harness made; each test case runs as its own
// process, so every test starts from a first run.
QString ConfigHome();
QString RuntimeDir();
QString TempRoot();

// The folder of a pinned test-data package, which the set-up script installs
// into the build tree (check it with QRX_REQUIRE_TEST_DATA).
QString DataPackageDir(const QString& package);
// Whether missing test data fails a test instead of skipping it: in CI the
// data is always installed, so its absence is a fault there.
bool MissingDataFails();

} // namespace qrx::test

// Skips the test when the path does not exist, or fails it under CI.
#define QRX_REQUIRE_TEST_DATA(path, what)                                                                              \
    do {                                                                                                               \
        if (!QFileInfo::exists(path)) {                                                                                \
            if (qrx::test::MissingDataFails())                                                                         \
                FAIL() << (what) << " is missing: " << qPrintable(path);                                               \
            GTEST_SKIP() << (what) << " is not installed: " << qPrintable(path);                                       \
        }                                                                                                              \
    } while (false)
