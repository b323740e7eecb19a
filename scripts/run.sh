#!/usr/bin/env bash
# Builds both programs (no tests) and runs the main job on the bundled sample model.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build-run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIEWERS_TESTS=OFF -DVIEWERS_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
echo "Built in $build:"
find "$build" -maxdepth 3 -type f -executable \( -name 'sheetex*' -o -name 'modrover*' \) -printf '  %P\n' | sort
