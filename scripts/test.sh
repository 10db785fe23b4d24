#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: with AddressSanitizer and
# UBSan, and in the Release configuration that scripts/run.sh builds (the program users run).
# A fault such as a read of freed memory inside MuPDF, which is not instrumented, can pass the
# one and fail the other.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build_dir=${TAVRIN_TEST_BUILD_DIR:-build-test}
release_dir=${TAVRIN_RELEASE_BUILD_DIR:-build-release}
jobs=${TAVRIN_JOBS:-$(nproc)}

# ASan leaves freed blocks as they were: filled on free, a stale read from uninstrumented code
# sees other bytes here too instead of the old ones.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:max_free_fill_size=1048576}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
report=()

# run_configuration NAME DIR CTEST-ARGS -- CMAKE-ARGS: configures, builds, runs the tests and
# notes the times. A build that fails ends the run; failing tests are reported at the end.
run_configuration() {
  local name=$1 dir=$2 ctest_args=() cmake_args=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  cmake_args=("$@")
  cmake -S . -B "$dir" -G Ninja -DTAVRIN_BUILD_TESTS=ON "${cmake_args[@]}"
  local build_start build_end test_end result=0
  build_start=$(date +%s)
  cmake --build "$dir" -j "$jobs"
  build_end=$(date +%s)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "${ctest_args[@]}" || result=$?
  test_end=$(date +%s)
  [ $result -eq 0 ] || status=$result
  report+=("$name: build $((build_end - build_start)) s, tests $((test_end - build_end)) s$([ $result -eq 0 ] || echo ", tests FAILED")")
  echo "${report[-1]}"
}

run_configuration sanitizers "$build_dir" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_SANITIZE=ON
# The plugin's Java code and its launcher (built with fixed flags of its own) are the same in
# both configurations: their tests run once, above.
run_configuration release "$release_dir" -E '^platform\.pdf_tool\.' -- -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=OFF

printf '%s\n' "${report[@]}"
exit $status
