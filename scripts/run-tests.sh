#!/usr/bin/env bash
# Installs what is needed, builds ZOL and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
cd build
if ! ctest --output-on-failure -j"$(nproc)"; then
  # The log above is long; run the failed tests once more, alone, so that
  # their output ends the log and shows whether a failure depends on load.
  echo "=== the failed tests, run again one at a time ==="
  ctest --rerun-failed --output-on-failure -j1 || true
  exit 1
fi
