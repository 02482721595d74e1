#!/usr/bin/env bash
# Builds (setting the machine up when needed) and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" "$root/build"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a "$root/build/bin/Quorix" "$@"
fi
exec "$root/build/bin/Quorix" "$@"
