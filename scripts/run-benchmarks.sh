#!/usr/bin/env bash
# Builds and runs every benchmark program; each prints its own figures.
# A Release build of its own (build-bench/, or QUORIX_BENCH_DIR), so the tests' Debug build is
# never switched over and rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_build="${QUORIX_BENCH_DIR:-$root/build-bench}"
"$root/scripts/setup.sh" "$bench_build" -DCMAKE_BUILD_TYPE=Release
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QTWEBENGINE_DISABLE_SANDBOX=1
status=0
for b in "$bench_build"/bench/*; do
    [[ -x "$b" && -f "$b" ]] || continue
    echo "== $(basename "$b")"
    "$b" || status=1
done
exit $status
