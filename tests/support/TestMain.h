#pragma once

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

} // namespace qrx::test
