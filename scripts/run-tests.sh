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
  # The first run's log is kept aside, and what each failed test said there
  # ends the log, so that a failure the rerun does not repeat is still seen.
  first=Testing/Temporary/FirstRun.log
  cp Testing/Temporary/LastTest.log "$first" || true
  failed=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)
  echo "=== the failed tests, run again one at a time ==="
  ctest --rerun-failed --output-on-failure -j1 || true
  echo "=== what the failed tests said in the first run ==="
  for t in $failed; do
    echo "--- $t"
    awk -v t="$t" '$0 ~ ("^[0-9]+/[0-9]+ Test: " t "$") {on = 1} on && /^Test (Passed|Failed)|^Test time/ {on = 0}
                   on' "$first" |
      grep -E -A4 "Failure|error|Error|Expected|Which is|Value of|Sanitizer|signal|Killed|Timeout" |
      head -40 || true
  done
  exit 1
fi
