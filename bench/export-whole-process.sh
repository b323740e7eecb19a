#!/usr/bin/env bash
# Whole-process figures of `sheetex-cli export` on a generated 1,000,000-entity R12 DXF
# (tools/bigdrawing): PDF and SVG through our own writers against the QPainter path
# (--via-qt) in the same run, next to `wc -l` of the same file; wall time (hyperfine) and peak
# memory (/usr/bin/time -v). With --librecad, also LibreCAD's dxf2pdf on the 100,000-entity file
# (LibreCAD is installed from Debian for this when missing; the build never needs it).
#
# usage: bench/export-whole-process.sh [BUILD_DIR] [--librecad] [--runs N]
set -euo pipefail

build=build
librecad=0
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --librecad) librecad=1 ;;
    --runs) runs="$2"; shift ;;
    *) build="$1" ;;
  esac
  shift
done
cli="$build/sheetex/app/cli/sheetex-cli"
bigdrawing="$build/tools/bigdrawing/bigdrawing"
for program in "$cli" "$bigdrawing"; do
  [ -x "$program" ] || { echo "no $program: build the sheetex-cli and bigdrawing targets" >&2; exit 2; }
done
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh" >&2; exit 2; }
done

work="${TMPDIR:-/tmp}/sheetex-bench-export"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen

# The mixed drawing of tools/bigdrawing (the mix bench/app uses), made once and kept.
make_dxf() { # COUNT FILE
  [ -s "$2" ] || "$bigdrawing" "$2" "$1"
}

million="$work/million.dxf"
echo "Generating $million (once)..." >&2
make_dxf 1000000 "$million"
ls -l "$million" >&2

json="$work/hyperfine.json"
hyperfine --warmup 1 --runs "$runs" --export-json "$json" \
  -n "wc -l" "wc -l $million" \
  -n "pdf" "$cli export $million $work/million.pdf" \
  -n "pdf --via-qt" "$cli export $million $work/million-qt.pdf --via-qt" \
  -n "svg" "$cli export $million $work/million.svg" \
  -n "svg --via-qt" "$cli export $million $work/million-qt.svg --via-qt" >&2

peak() { # COMMAND... -> peak resident MB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}'
}
declare -A mem
mem[pdf]=$(peak "$cli" export "$million" "$work/million.pdf")
mem[pdfqt]=$(peak "$cli" export "$million" "$work/million-qt.pdf" --via-qt)
mem[svg]=$(peak "$cli" export "$million" "$work/million.svg")
mem[svgqt]=$(peak "$cli" export "$million" "$work/million-qt.svg" --via-qt)

/usr/bin/python3 - "$json" "${mem[pdf]}" "${mem[pdfqt]}" "${mem[svg]}" "${mem[svgqt]}" \
  "$work" <<'PY'
import json, os, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
wall = {name: r["mean"] for name, r in results.items()}
cpu = {name: r["user"] + r["system"] for name, r in results.items()}
peak = dict(zip(["pdf", "pdf --via-qt", "svg", "svg --via-qt"], (int(v) for v in sys.argv[2:6])))
files = {"pdf": "million.pdf", "pdf --via-qt": "million-qt.pdf", "svg": "million.svg",
         "svg --via-qt": "million-qt.svg"}
work = sys.argv[6]
print("1,000,000-entity DXF, whole process (mean of the runs; CPU = user + system):")
print(f"  {'wc -l':13s} {wall['wc -l']:6.2f} s wall {cpu['wc -l']:6.2f} s CPU")
for name, file in files.items():
    size = os.path.getsize(os.path.join(work, file)) / 1e6
    print(f"  {name:13s} {wall[name]:6.2f} s wall {cpu[name]:6.2f} s CPU  peak {peak[name]:5d} MB"
          f"  file {size:6.1f} MB")
for kind, target in (("pdf", 2.5), ("svg", 3.0)):
    print(f"  {kind.upper()}: {wall[kind + ' --via-qt'] / wall[kind]:.2f}x faster in wall time, "
          f"{cpu[kind + ' --via-qt'] / cpu[kind]:.2f}x in CPU time than the QPainter path "
          f"(target {target}x); peak {'under' if peak[kind] < 300 else 'OVER'} 300 MB; "
          f"{wall[kind] / wall['wc -l']:.0f}x the wall time of wc -l")
PY

if [ "$librecad" = 1 ]; then
  if ! command -v librecad >/dev/null; then
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends librecad >&2
  fi
  small="$work/hundred-thousand.dxf"
  make_dxf 100000 "$small"
  mkdir -p "$work/librecad"
  # LibreCAD takes minutes here: one run of it, timed with its peak memory by /usr/bin/time.
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/small.json" \
    -n "pdf" "$cli export $small $work/small.pdf" >&2
  ours=$(peak "$cli" export "$small" "$work/small.pdf")
  /usr/bin/time -f "%e %U %S %M" -o "$work/librecad.time" \
    librecad dxf2pdf -a -t "$work/librecad" "$small" >/dev/null 2>&1
  /usr/bin/python3 - "$work/small.json" "$ours" "$work/librecad.time" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][0]
wall, cpu = r["mean"], r["user"] + r["system"]
lwall, luser, lsys, lpeak = open(sys.argv[3]).read().split()[-4:]
lwall, lcpu = float(lwall), float(luser) + float(lsys)
print("100,000-entity DXF to PDF:")
print(f"  sheetex-cli export   {wall:6.2f} s wall {cpu:6.2f} s CPU  peak {sys.argv[2]} MB")
print(f"  librecad dxf2pdf -a  {lwall:6.2f} s wall {lcpu:6.2f} s CPU  peak {int(lpeak) // 1024} MB")
print(f"  {lwall / wall:.1f}x faster in wall time, {lcpu / cpu:.1f}x in CPU time (target 30x)")
PY
fi
