#!/usr/bin/env bash
# Installs a built tree for the current user only, under ~/.local: the
# programs in ~/.local/lib/quorix (links in ~/.local/bin), the session bus's
# service file (the bus starts the editor when a program calls it) and the
# opener's desktop entry (XML files open in the running editor). Nothing is
# written outside the user's own folders.
# Usage: scripts/install-user.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
prefix="$HOME/.local"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
if [[ "$data" != "$prefix/share" ]]; then
    echo "install-user: XDG_DATA_HOME is $data; the bus and the desktop look there, not in $prefix/share" >&2
    exit 1
fi
cmake --install "$build" --prefix "$prefix"
if command -v update-desktop-database >/dev/null 2>&1; then
    # Only a cache of MIME handlers: the desktop finds the entry without it.
    update-desktop-database "$data/applications" || true
fi
echo "install-user: installed under $prefix"
