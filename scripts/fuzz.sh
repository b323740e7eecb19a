#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60),
# starting from its seed corpus in fuzz/<target>/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIEWERS_FUZZ=ON -DVIEWERS_GUI=OFF -DVIEWERS_TESTS=OFF -DVIEWERS_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
shopt -s nullglob
for target in "$build"/fuzz/*/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$root/fuzz/${name#fuzz_}/corpus"
  work=$(mktemp -d)
  echo "== $name for ${seconds}s"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  if [ -d "$corpus" ]; then
    "$target" "${args[@]}" "$work" "$corpus"
  else
    "$target" "${args[@]}" "$work"
  fi
  rm -rf "$work"
done
