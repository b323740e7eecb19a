#!/usr/bin/env bash
# Opens the sample 3D model in modrover and the sample general arrangement in sheetex; without a
# display, exports the sample drawings to PDF with sheetex-cli and renders the 3D model to PNG
# beside them with modrover-cli instead, and prints where they are.
# Usage: scripts/run-sample.sh [BUILD_FOLDER]   (default: build-run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build-run}"
model="$build/sample/QuarrikSample"
cli="$build/sheetex/app/cli/sheetex-cli"
sheetex="$build/sheetex/app/sheetex"
modrover=$(find "$build/modrover" -type f -name modrover -perm -u+x 2>/dev/null | head -n 1)
mcli=$(find "$build/modrover" -type f -name modrover-cli -perm -u+x 2>/dev/null | head -n 1)
if [ ! -f "$model/kdw/fab/B1.kdw" ]; then
  cmake --build "$build" --target sample_drawings
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$sheetex" ]; then
  if [ -n "$modrover" ] && [ -f "$model/sample.mrv" ]; then
    echo "Opening $model/sample.mrv in Modrover"
    "$modrover" "$model/sample.mrv" &
  fi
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
if [ -n "$mcli" ] && [ -f "$model/sample.mrv" ]; then
  # OpenGL off screen needs an X server: a private Xvfb when there is no display.
  if "$mcli" render "$model/sample.mrv" "$out/sample.png" --size 1280x800 2>/dev/null ||
     xvfb-run -a -s "-screen 0 1280x1024x24" "$mcli" render "$model/sample.mrv" "$out/sample.png" \
       --size 1280x800; then
    echo "  $out/sample.png"
  fi
fi
