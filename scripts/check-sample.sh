#!/usr/bin/env bash
# Runs a sample project's cases with zolrun and compares the printed outputs
# with the project's regression table (PROJECT with the extension .expected):
#   scripts/check-sample.sh [--update] ZOLRUN PROJECT
# The table holds, per case, a line "== CASE" and then one line per output,
# "NAME VALUE UNIT" (the flight condition named above zolrun's table
# included). A series or transient case, which zolrun prints as one row per
# point, holds its rows in turn: a line "-- row N", then the row's outputs
# as NAME VALUE UNIT, its time ("time") or point ("point") first. A value passes when it lies within the relative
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
  # then the table's rows below its header; for a table of points, whose
  # header names a column "NAME UNIT" per output (columns two blanks or more
  # apart), "-- row N" and each column of the row.
  awk '
    /^flight condition: / {
      n = split(substr($0, 19), items, ", ")
      for (i = 1; i <= n; i++) print items[i]
      next
    }
    !header && $1 == "name" && $2 == "value" { header = 1; next }
    !header && ($1 == "time" || $1 == "point") {
      line = $0
      sub(/^ +/, "", line)
      ncol = split(line, cols, /  +/)
      for (i = 1; i <= ncol; i++) {
        sp = index(cols[i], " ")
        cname[i] = sp ? substr(cols[i], 1, sp - 1) : cols[i]
        cunit[i] = sp ? substr(cols[i], sp + 1) : ""
      }
      header = 2
      next
    }
    header == 1 { print }
    header == 2 {
      print "-- row " ++row
      for (i = 1; i <= NF && i <= ncol; i++)
        print cname[i], $i (cunit[i] == "" ? "" : " " cunit[i])
    }' "$tmp/out" >"$tmp/case-$c"
done
((failed == 0)) || exit 1

if ((update)); then
  {
    # Comments and tolerance lines first, as they stand.
    grep -E '^(#|tolerance )' "$expected" || true
    for c in "${cases[@]}"; do
      echo "== $c"
      awk '{ u = $0; sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, "", u); print $1, $2 (u == "" ? "" : " " u) }' "$tmp/case-$c"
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
    # An output of a row is known as "row N: NAME".
    function key() { return (row == "" ? "" : "row " row ": ") $1 }
    FILENAME == table { if ($1 == "tolerance") tol[$2] = $3; next }
    FNR == 1 { row = "" }
    $1 == "--" { row = $3; next }
    FILENAME == wanted { k = key(); want[k] = $2; wunit[k] = unit(); wname[k] = $1; order[++n] = k; next }
    {
      k = key(); got[k] = $2; gunit[k] = unit()
      if (!(k in want)) { printf "case %s: output %s is not in the table\n", case_, k; bad = 1 }
    }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        if (!(k in got)) { printf "case %s: output %s was not printed\n", case_, k; bad = 1; continue }
        t = (wname[k] in tol) ? tol[wname[k]] : 1e-6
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
