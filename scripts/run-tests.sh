#!/usr/bin/env bash
# Builds (setting the machine up when needed) and runs the whole test suite headless.
# Usage: scripts/run-tests.sh [ctest args...]   e.g. -L unit, -R Regex
# QUORIX_JOBS sets how many compile and test jobs run at once (default: every core).
# QUORIX_BUILD_DIR and QUORIX_CMAKE_ARGS choose another build (the sanitizer build of
# the tests: QUORIX_BUILD_DIR=build-asan QUORIX_CMAKE_ARGS="-DQUORIX_SANITIZE=ON -DQUORIX_BENCH=OFF").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORIX_BUILD_DIR:-$root/build}"
# shellcheck disable=SC2086
"$root/scripts/setup.sh" "$build" ${QUORIX_CMAKE_ARGS:-}

export TZ=UTC LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
if [[ "${QUORIX_CMAKE_ARGS:-}" == *SANITIZE=ON* ]]; then
    # new_delete_type_mismatch: the web engine's own sized deletes trip it on every page
    # teardown; ours are caught at compile time by -Wdelete-non-virtual-dtor.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:new_delete_type_mismatch=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
fi
cd "$build"
exec dbus-run-session -- ctest --output-on-failure --parallel "${QUORIX_JOBS:-$(nproc)}" "$@"
