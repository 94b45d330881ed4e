#!/usr/bin/env bash
# Installs what is needed, builds ZOL in Release (build-bench, the build that
# hosts load) and runs the command-line host on every sample project under
# examples/: a project with a regression table beside it (PROJECT.expected)
# runs each case the table names and is compared with it
# (scripts/check-sample.sh); any other runs its focused case. Without
# projects, loads and unloads the library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build-release.sh zolrun zol
zolrun=./build-bench/zolrun
shopt -s nullglob
projects=(examples/*.mxl)
if ((${#projects[@]} == 0)); then
  echo "no sample projects under examples/: loading and unloading the library"
  "$zolrun"
  exit 0
fi
failed=0
for p in "${projects[@]}"; do
  echo "== $p"
  if [ -f "${p%.*}.expected" ]; then
    bash scripts/check-sample.sh "$zolrun" "$p" || failed=1
  else
    "$zolrun" "$p" || failed=1
  fi
done
exit $failed
