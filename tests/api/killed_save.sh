#!/bin/sh
# Saves of the sample killed at moments spread over the save: each time the
# next save finds an output database that opens (it says nothing and exits
# 0), and no temporary database stays behind.
#   killed_save.sh ZOLRUN EXAMPLES FOLDER
zolrun=$1
examples=$2
dir=$3
rm -rf "$dir" && mkdir -p "$dir" && cp -r "$examples/maps" "$dir/" && cp "$examples/turbojet.mxl" "$dir/p.mxl" || exit 1
cd "$dir" || exit 1
for delay in 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.2; do
  rm -f p.fdb
  "$zolrun" p.mxl --save >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  said=$("$zolrun" p.mxl --save 2>&1 >/dev/null)
  status=$?
  if [ "$status" -ne 0 ] || [ -n "$said" ]; then
    echo "after a save killed at $delay s: exit $status: $said"
  fi
done
echo "temporary databases left: $(ls -A | grep -c '\.fdb\.tmp')"
