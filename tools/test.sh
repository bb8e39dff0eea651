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
# Warnings are errors in every build made here (a developer's own
# `cmake --preset ...` keeps them as warnings: the presets switch it off).
werror=-DORVEL_WERROR=ON
# Line tables are all a test run's backtraces and sanitizer reports need;
# full debug information makes every object a third slower to compile.
lines_only=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")

echo "== build and test (default preset)"
cmake --preset default "$werror" "${lines_only[@]}"
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A sanitizer's abort must end a Qt test at once: QTest's crash handler would
# otherwise attach a debugger for a stack dump, which can hang in CI.
export QTEST_DISABLE_STACK_DUMP=1
cmake --preset asan "$werror" "${lines_only[@]}"
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzz the parsers briefly"
cmake --preset fuzz "$werror" "${lines_only[@]}"
cmake --build --preset fuzz -j "$jobs"
seconds=${ORVEL_FUZZ_SECONDS:-20}
# A finding fails the run: it is printed with its reproducer
# (build/fuzz/findings/, replay with <fuzzer> <file>) and listed at the end.
# ORVEL_FUZZ_STRICT=0 reports findings without failing, for a run that only
# wants to collect them. The targets run side by side, one per core.
findings_dir=build/fuzz/findings
mkdir -p "$findings_dir"
run_fuzzer() {
  local fuzzer=$1 name corpus seeds=()
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings_dir/$name-" "$corpus" "${seeds[@]}" > "build/fuzz/$name.log" 2>&1; then
    touch "build/fuzz/$name.finding"
  fi
}
shopt -s nullglob
rm -f build/fuzz/*.finding
fuzzers=(build/fuzz/bin/*_fuzz)
for fuzzer in "${fuzzers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "-- $(basename "$fuzzer") for ${seconds}s"
  run_fuzzer "$fuzzer" &
done
wait
findings=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  tail -n 4 "build/fuzz/$name.log"
  if [ -e "build/fuzz/$name.finding" ]; then
    findings+=("$name")
    echo "!! FINDING in $name: see build/fuzz/$name.log and $findings_dir/"
  fi
done
if [ ${#findings[@]} -gt 0 ]; then
  echo "Fuzz findings: ${findings[*]} (reproducers in $findings_dir/)"
  [ "${ORVEL_FUZZ_STRICT:-1}" = "1" ] && exit 1
fi
echo "All builds, tests and fuzz runs passed."
