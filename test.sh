#!/usr/bin/env bash
# Sets up a fresh Debian/Ubuntu machine, builds Vantu (game, tools, content, tests, benchmarks)
# and runs every test. Arguments go to CMake's configure step (e.g. -DCMAKE_BUILD_TYPE=Debug).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
cmake -S . -B build -G Ninja "$@"
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
