#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, and a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

echo "== formatting (the project's .clang-format)"
tools/check-format.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build and test (default preset)"
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzz the parsers briefly"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
seconds=${ORVEL_FUZZ_SECONDS:-20}
shopt -s nullglob
for fuzzer in build/fuzz/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "-- $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 4
done
echo "All builds, tests and fuzz runs passed."
