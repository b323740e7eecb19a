#!/usr/bin/env bash
# Whole-process figures for a package of 2,000 drawings: `sheetex-cli package create` against
# `zip -q -r` (default level 6) and `zip -9 -q -r` of the same drawing files, in the same run.
# Needs the model that register_bench writes (run it once first) and hyperfine. The CPU seconds
# (user + system) of one run each follow, since a busy machine stretches the wall times and the
# package is deflated on worker threads.
#   bench/register/zip_compare.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
model=${TMPDIR:-/tmp}/register_bench_package_model_v1/PM
[ -f "$model/done" ] || { echo "run $build/bench/register/register_bench once first" >&2; exit 2; }
cli="$build/sheetex/app/cli/sheetex-cli"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
marks=()
for f in "$model"/kdw/fab/B*.kdw; do
  b=$(basename "$f" .kdw)
  marks+=("fab/$b")
done
bytes=$(du -cb "$model"/kdw/fab/*.kdw | tail -1 | cut -f1)
echo "drawing bytes: $bytes"
cd "$model/.."
hyperfine -w 1 -r 5 -N \
  -n "sheetex-cli package create (deflate 9)" "$cli package create $out/a.kdz $model ${marks[*]}" \
  -n "zip -q -r (level 6)" "zip -q -r $out/b.zip PM" \
  -n "zip -9 -q -r" "zip -9 -q -r $out/c.zip PM" \
  --prepare "rm -f $out/a.kdz $out/b.zip $out/c.zip" --export-json "$out/times.json"
/usr/bin/python3 - "$out/times.json" "$bytes" <<'PY'
import json, sys
data = json.load(open(sys.argv[1])); size = int(sys.argv[2])
for r in data["results"]:
    print("%-42s %7.1f ms  %6.1f MB/s" % (r["command"], r["mean"] * 1000, size / r["mean"] / 1e6))
PY
for label in "sheetex-cli package create" "zip -q -r" "zip -9 -q -r"; do
  case $label in
    sheetex-cli*) command=("$cli" package create "$out/a.kdz" "$model" "${marks[@]}") ;;
    "zip -q -r") command=(zip -q -r "$out/b.zip" PM) ;;
    *) command=(zip -9 -q -r "$out/c.zip" PM) ;;
  esac
  rm -f "$out/a.kdz" "$out/b.zip" "$out/c.zip"
  /usr/bin/time -f "%U %S %e" -o "$out/time.txt" "${command[@]}" >/dev/null
  read -r user system wall <"$out/time.txt"
  printf '%-42s %5.2f s CPU  %5.2f s wall\n' "$label" "$(echo "$user + $system" | bc -l)" "$wall"
done
