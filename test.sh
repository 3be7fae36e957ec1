#!/usr/bin/env bash
# Sets up a fresh Debian/Ubuntu machine, builds Vantu (game, tools, content, tests, benchmarks)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
