#!/usr/bin/env bash
# Runs a sample project's cases with zolrun and compares the printed outputs
# with the project's regression table (PROJECT with the extension .expected):
#   scripts/check-sample.sh [--update] ZOLRUN PROJECT
# The table holds, per case, a line "== CASE" and then one line per output,
# "NAME VALUE UNIT" (the flight condition named above zolrun's table
# included). A value passes when it lies within the relative
# tolerance of the expected one: 1e-6 (a deterministic build repeats its
# numbers), or what a line "tolerance NAME REL" sets for that output, with
# its reason in a comment above it. Lines starting with "#" are comments.
# Every output of a case must be in the table and every expected one
# printed. --update writes the table anew from what zolrun prints, keeping
# its comments and tolerance lines.
set -euo pipefail
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--update] ZOLRUN PROJECT" >&2
  exit 2
fi
zolrun=$1
project=$2
expected=${project%.*}.expected
if [ ! -f "$expected" ]; then
  echo "check-sample: no regression table $expected" >&2
  exit 1
fi

# The cases in the order of the table.
mapfile -t cases < <(sed -n 's/^== //p' "$expected")
if ((${#cases[@]} == 0)); then
  echo "check-sample: $expected names no case" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for c in "${cases[@]}"; do
  echo "== $c"
  if ! "$zolrun" "$project" --case "$c" >"$tmp/out" 2>"$tmp/err"; then
    cat "$tmp/out"
    cat "$tmp/err" >&2
    echo "check-sample: case '$c' of $project failed" >&2
    failed=1
    continue
  fi
  cat "$tmp/out"
  # The outputs as NAME VALUE UNIT: each of the flight condition that zolrun
  # names above the table ("flight condition: Zp 0 [m], Macha 0 [-], ..."),
  # then the table's rows below its header.
  awk '
    /^flight condition: / {
      n = split(substr($0, 19), items, ", ")
      for (i = 1; i <= n; i++) print items[i]
      next
    }
    !header && $1 == "name" && $2 == "value" { header = 1; next }
    header { print }' "$tmp/out" >"$tmp/case-$c"
done
((failed == 0)) || exit 1

if ((update)); then
  {
    # Comments and tolerance lines first, as they stand.
    grep -E '^(#|tolerance )' "$expected" || true
    for c in "${cases[@]}"; do
      echo "== $c"
      awk '{ u = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", u); print $1, $2, u }' "$tmp/case-$c"
    done
  } >"$tmp/new"
  mv "$tmp/new" "$expected"
  echo "check-sample: wrote $expected"
  exit 0
fi

for c in "${cases[@]}"; do
  # The case's section of the table, then the printed outputs.
  awk -v want="$c" '
    /^== / { on = (substr($0, 4) == want); next }
    on && NF && $1 !~ /^#/ && $1 != "tolerance" { print }' "$expected" >"$tmp/want-$c"
  if ! awk -v case_="$c" -v table="$expected" -v wanted="$tmp/want-$c" '
    function abs(x) { return x < 0 ? -x : x }
    # The unit: what follows the name and the value (it may hold blanks).
    function unit(u) { u = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", u); return u }
    FILENAME == table { if ($1 == "tolerance") tol[$2] = $3; next }
    FILENAME == wanted { want[$1] = $2; wunit[$1] = unit(); order[++n] = $1; next }
    {
      got[$1] = $2; gunit[$1] = unit()
      if (!($1 in want)) { printf "case %s: output %s is not in the table\n", case_, $1; bad = 1 }
    }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        if (!(k in got)) { printf "case %s: output %s was not printed\n", case_, k; bad = 1; continue }
        t = (k in tol) ? tol[k] : 1e-6
        w = want[k] + 0; g = got[k] + 0
        scale = abs(w) > abs(g) ? abs(w) : abs(g)
        if (got[k] == "-" || abs(g - w) > t * scale) {
          printf "case %s: %s is %s, expected %s (relative tolerance %g)\n", case_, k, got[k], want[k], t
          bad = 1
        }
        if (gunit[k] != wunit[k]) {
          printf "case %s: %s is in %s, expected %s\n", case_, k, gunit[k], wunit[k]
          bad = 1
        }
      }
      exit bad
    }' "$expected" "$tmp/want-$c" "$tmp/case-$c" >&2; then
    failed=1
  fi
done
if ((failed)); then
  echo "check-sample: $project differs from $expected" >&2
  exit 1
fi
echo "check-sample: $project matches $expected"
