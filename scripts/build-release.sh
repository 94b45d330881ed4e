#!/usr/bin/env bash
# Configures and builds the Release build of ZOL in build-bench: the library
# and zolrun that hosts load (an ordinary program cannot load the sanitizer
# build in build/ without preloading the sanitizer's runtime) and the
# benchmarks. The sample runs and CI's benchmark build share this one tree.
# Arguments are ninja targets (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOL_TESTS=OFF -DZOL_BENCH=ON >/dev/null
ninja -C build-bench "$@"
