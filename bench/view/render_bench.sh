#!/usr/bin/env bash
# Process start to a complete first frame of the 100,000-body model: `modrover-cli render` against
# f3d 1.3 rendering the same triangles exported as STL, both at 1280 x 800 under Xvfb, with wall
# time and peak memory of each run (/usr/bin/time), three runs each.
#   bench/view/render_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$(find "$build" -type f -name modrover-cli -perm -u+x | head -n 1)
sample=$(find "$build" -type f -name samplemodel -perm -u+x | head -n 1)
[ -x "$cli" ] && [ -x "$sample" ] || { echo "build modrover-cli and samplemodel first" >&2; exit 2; }
if ! command -v f3d > /dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends f3d > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$sample" --large "$work/large.mrv" 100000
"$cli" export "$work/large.mrv" "$work/large.stl"
echo "model: $(stat -c %s "$work/large.mrv") bytes MRV, $(stat -c %s "$work/large.stl") bytes STL"

# Timed inside the X server's session, so that starting Xvfb is not counted.
measure() { # name, command...
  local name=$1
  shift
  for run in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1
    read -r seconds kb < "$work/time"
    printf '%-22s run %d: %6.2f s  %6d MB\n' "$name" "$run" "$seconds" $((kb / 1024))
  done
}

measure "modrover-cli render" env QT_QPA_PLATFORM=offscreen \
  "$cli" render "$work/large.mrv" "$work/modrover.png" --size 1280x800
measure "f3d --output" f3d --output "$work/f3d.png" --resolution 1280,800 "$work/large.stl"
