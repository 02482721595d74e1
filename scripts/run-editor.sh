#!/usr/bin/env bash
# Builds (setting the machine up when needed) and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build"
# The web engine cannot sandbox its pages for the superuser and would not start; as root it
# runs them unsandboxed, and says so.
if [[ $EUID -eq 0 && -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]]; then
    echo "run-editor: running as root: the web engine's sandbox is off" >&2
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a "$root/build/bin/Quorix" "$@"
fi
exec "$root/build/bin/Quorix" "$@"
