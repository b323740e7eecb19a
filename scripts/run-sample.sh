#!/usr/bin/env bash
# Opens the sample model's general arrangement in sheetex; without a display, exports the
# sample drawings to PDF with sheetex-cli instead and prints where they are.
# Usage: scripts/run-sample.sh [BUILD_FOLDER]   (default: build-run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build-run}"
model="$build/sample/QuarrikSample"
cli="$build/sheetex/app/cli/sheetex-cli"
sheetex="$build/sheetex/app/sheetex"
if [ ! -f "$model/kdw/fab/B1.kdw" ]; then
  cmake --build "$build" --target sample_drawings
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$sheetex" ]; then
  echo "Opening $model/kdw/gas/GA1.kdw"
  exec "$sheetex" "$model/kdw/gas/GA1.kdw"
fi
echo "No display: exporting the sample drawings to PDF instead."
out="$build/sample/pdf"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
for drawing in "$model/kdw/fab/B1.kdw" "$model/kdw/gas/GA1.kdw" "$model/kdw/vwr/SITE.dxf"; do
  name=$(basename "$drawing")
  "$cli" export "$drawing" "$out/${name%.*}.pdf" --mode 3 >/dev/null
  echo "  $out/${name%.*}.pdf"
done
