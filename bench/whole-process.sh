#!/usr/bin/env bash
# Opening as a user meets it: each command-line program as a whole process against the physical
# limit on the same file in the same run (`wc -l` for text drawings, `cat` for the binary model),
# timed with hyperfine, and each program's peak memory from /usr/bin/time.
#   bench/whole-process.sh [BUILD_DIR] [ENTITIES] [BODIES]
#   CORES=0,1 bench/whole-process.sh ...   every command (baselines too) on those cores only, as on
#                                          a smaller machine (the readers use what they may run on)
# Without a build folder the programs are built as users get them (Release, as scripts/run.sh
# builds them) in build-bench; the test suite's build carries debugging information and is a few
# per cent slower. Files are generated once into $TMPDIR/quarrik-whole-process and kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
  build=$root/build-bench
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIEWERS_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target sheetex-cli modrover-cli bigdrawing samplemodel >/dev/null
fi
entities=${2:-1000000}
bodies=${3:-100000}
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }

sheetex_cli=$build/sheetex/app/cli/sheetex-cli
modrover_cli=$(find "$build/modrover" -name modrover-cli -type f -perm -u+x | head -n 1)
work=${TMPDIR:-/tmp}/quarrik-whole-process
mkdir -p "$work"
dxf=$work/drawing-$entities.dxf
curves=$work/drawing-$entities-curves.dxf
kdw=$work/drawing-$entities.kdw
mrv=$work/model-$bodies.mrv
[ -f "$dxf" ] || "$build/tools/bigdrawing/bigdrawing" "$dxf" "$entities"
[ -f "$curves" ] || "$build/tools/bigdrawing/bigdrawing" "$curves" "$entities" --curves
[ -f "$kdw" ] || QT_QPA_PLATFORM=offscreen "$sheetex_cli" write "$dxf" "$kdw" >/dev/null
[ -f "$mrv" ] || "$build/tools/samplemodel/samplemodel" --large "$mrv" "$bodies"
export QT_QPA_PLATFORM=offscreen

pin=""
[ -n "${CORES:-}" ] && pin="taskset -c $CORES "

# median seconds of a command, from hyperfine's JSON
median() {
  local json=$work/hyperfine.json
  hyperfine -N --style none --warmup 1 --runs "${RUNS:-5}" --export-json "$json" "$pin$1" >/dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
}
peak_mb() {
  /usr/bin/time -f '%M' -o "$work/time.txt" bash -c "$pin$1" >/dev/null 2>&1 || true
  awk '{printf "%.0f", $1 / 1024}' "$work/time.txt"
}

row() { # label, command, baseline command, target ratio
  local t b
  t=$(median "$2")
  b=$(median "$3")
  printf '| %s | %.3f s | %.3f s (`%s`) | %.1fx | %s MB | %s |\n' "$1" "$t" "$b" "${3%% *}" \
    "$(echo "$t / $b" | bc -l)" "$(peak_mb "$2")" "$4"
}

echo "| file | program | baseline | ratio | peak | target |"
echo "|---|---|---|---|---|---|"
row "$(basename "$dxf") ($(du -m "$dxf" | cut -f1) MB), sheetex-cli info" \
  "$sheetex_cli info $dxf" "wc -l $dxf" "<= 10x, < 150 MB"
row "$(basename "$curves") ($(du -m "$curves" | cut -f1) MB), sheetex-cli info" \
  "$sheetex_cli info $curves" "$sheetex_cli info $dxf" "<= 1.5x the plain file"
row "$(basename "$kdw") ($(du -m "$kdw" | cut -f1) MB), sheetex-cli info" \
  "$sheetex_cli info $kdw" "wc -l $kdw" "<= 8x, < 150 MB"
row "$(basename "$mrv") ($(du -m "$mrv" | cut -f1) MB), modrover-cli info" \
  "$modrover_cli info $mrv" "cat $mrv" "<= 10x"
