#!/usr/bin/env bash
# Sets up a fresh Debian/Ubuntu machine, builds Vantu and starts it: a window when a display is
# present, otherwise a headless demo run of song 1002 that prints its results record.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
cmake -S . -B build -G Ninja
cmake --build build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/vantu "$@"
else
  exec build/app/vantu play --headless --song 1002 --autoplay "$@"
fi
