#!/usr/bin/env bash
# Builds everything with its tests and runs them headless.
#   scripts/test.sh            optimised build in build/
#   scripts/test.sh sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

kind=${1:-release}
case "$kind" in
  release)  build="$root/build";      flags=() ;;
  sanitize) build="$root/build-asan"; flags=(-DVIEWERS_SANITIZE=ON -DVIEWERS_BENCH=OFF) ;;
  *) echo "usage: scripts/test.sh [release|sanitize]" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIEWERS_TESTS=ON "${flags[@]}"
cmake --build "$build" -j"$(nproc)"

# Qt wants a private runtime folder; widgets run offscreen, OpenGL tests get the Xvfb display.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:verify_asan_link_order=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
