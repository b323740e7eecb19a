#!/usr/bin/env bash
# Process start to a complete first frame of the 100,000-body model: `modrover-cli render` against
# f3d 1.3 rendering the same triangles exported as STL, both at 1280 x 800 under Xvfb, with wall
# time and peak memory of each run (/usr/bin/time). Two models: the bodies sharing their marks'
# and bolts' solids (samplemodel --large), and every body with a solid of its own
# (samplemodel --large-unique). Then the memory that each further window on the model adds
# (bench_view_memory: New Window in the program's frame, every window maximised).
#   bench/view/render_bench.sh [BUILD_DIR]     (default: build)
# Environment: MODELS (default "large large-unique"), RUNS (runs of each program, default 3),
# F3D=0 to leave f3d out (its runs take minutes; the STL is the same whatever the viewer does).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cli=$(find "$build" -type f -name modrover-cli -perm -u+x | head -n 1)
sample=$(find "$build" -type f -name samplemodel -perm -u+x | head -n 1)
views=$(find "$build" -type f -name bench_view_memory -perm -u+x | head -n 1)
[ -x "$cli" ] && [ -x "$sample" ] || { echo "build modrover-cli and samplemodel first" >&2; exit 2; }
if [ "${F3D:-1}" != 0 ] && ! command -v f3d > /dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends f3d > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
runs=${RUNS:-3}

# Timed inside the X server's session, so that starting Xvfb is not counted.
measure() { # name, command...
  local name=$1
  shift
  for run in $(seq 1 "$runs"); do
    xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" \
      > /dev/null 2>&1
    read -r seconds user system kb < "$work/time"
    printf '%-34s run %d: %7.2f s (%.2f s CPU)  %6d MB\n' "$name" "$run" "$seconds" \
      "$(awk "BEGIN { print $user + $system }")" $((kb / 1024))
  done
}

for model in ${MODELS:-large large-unique}; do
  "$sample" "--$model" "$work/$model.mrv" 100000
  "$cli" export "$work/$model.mrv" "$work/$model.stl"
  echo "$model: $(stat -c %s "$work/$model.mrv") bytes MRV, $(stat -c %s "$work/$model.stl") bytes STL"
  measure "$model: modrover-cli render" env QT_QPA_PLATFORM=offscreen \
    "$cli" render "$work/$model.mrv" "$work/modrover.png" --size 1280x800
  if [ "${F3D:-1}" != 0 ]; then
    measure "$model: f3d --output" f3d --output "$work/f3d.png" --resolution 1280,800 \
      "$work/$model.stl"
  fi
  rm -f "$work/$model.stl"
  if [ -x "$views" ]; then
    echo "$model: further views (1280 x 1024 frame)"
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb HOME="$work" "$views" \
      "$work/$model.mrv" 3
  fi
done
