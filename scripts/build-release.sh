#!/usr/bin/env bash
# Configures and builds the Release build of ZOL in build-bench: the library
# and zolrun that hosts load (an ordinary program cannot load the sanitizer
# build in build/ without preloading the sanitizer's runtime) and the
# benchmarks. The sample runs and CI's benchmark build share this one tree.
# Arguments are ninja targets (default: everything).
#
# The Release build is optimised with a profile: an instrumented zolrun is
# built in build-pgo and runs every case of every sample project with a
# regression table; the counts it leaves are copied beside build-bench's
# objects, which are then compiled with them. ZOL_PGO=0 in the environment
# builds build-bench without a profile (quicker while editing).
set -euo pipefail
cd "$(dirname "$0")/.."
pgo=OFF
if [ "${ZOL_PGO:-1}" != 0 ]; then
  cmake -S . -B build-pgo -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOL_TESTS=OFF -DZOL_BENCH=OFF \
    -DZOL_PGO=GENERATE >/dev/null
  ninja -C build-pgo zolrun
  find build-pgo -name '*.gcda' -delete
  shopt -s nullglob
  trained=0
  for p in examples/*.mxl; do
    if [ -f "${p%.*}.expected" ]; then
      # Training only: the sample runs compare the Release build's figures,
      # so a difference here does not stop the build.
      bash scripts/check-sample.sh ./build-pgo/zolrun "$p" >/dev/null 2>&1 ||
        echo "build-release: the instrumented zolrun differs from the table of $p" >&2
      trained=1
    fi
  done
  if [ $trained = 1 ]; then
    mkdir -p build-bench
    (cd build-pgo && find . -name '*.gcda' -exec cp --parents -t ../build-bench {} +)
    pgo=USE
  fi
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOL_TESTS=OFF -DZOL_BENCH=ON \
  -DZOL_PGO=$pgo >/dev/null
ninja -C build-bench "$@"
