#!/usr/bin/env bash
# Builds both programs (no tests) and runs the main job on the bundled sample model: sheetex
# opens the sample general arrangement, or, without a display, the sample drawings are exported
# to PDF and the sample 3D model is summarised.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build-run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIEWERS_TESTS=OFF -DVIEWERS_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
model="$build/sample/QuarrikSample"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -f "$model/sample.mrv" ]; then
  echo "Sample 3D model $model/sample.mrv:"
  "$build/modrover/model/cli/modrover-cli" info "$model/sample.mrv" |
    /usr/bin/python3 -c 'import json, sys; d = json.load(sys.stdin); print("  version", d["version"], d["counts"])'
fi
exec "$root/scripts/run-sample.sh" "$build"
