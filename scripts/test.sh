#!/usr/bin/env bash
# Installs what is missing, then builds everything in the Release configuration that
# scripts/run.sh builds (the program users run), with AddressSanitizer and UBSan added, and runs
# every test. A fault that shows only at Release's optimisation (a read of freed or
# uninitialised memory, say) fails here as it would in the program users run, and the
# sanitizers report where when they can.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build_dir=${TAVRIN_TEST_BUILD_DIR:-build-test}
jobs=${TAVRIN_JOBS:-$(nproc)}

# ASan leaves freed blocks as they were: filled on free, a stale read from uninstrumented code
# sees other bytes here too instead of the old ones. The last 64 MB freed stay unusable (256 by
# default): a use after free is still caught within the operation that freed the block, and
# the engine's tests run an eighth faster with the smaller set held back.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:max_free_fill_size=1048576:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
report=()
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT

# Sets the variable named $1 to the processor seconds (user + system) of every child finished
# so far. It runs in this shell: in a subshell, as in $(...), children start from zero.
children_cpu_seconds() {
  local user system
  times >"$times_file"
  read -r user system < <(tail -n 1 "$times_file" | awk '{
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); printf "%d ", p[1] * 60 + p[2] }
    print "" }')
  printf -v "$1" '%d' $((user + system))
}

# run_configuration NAME DIR CTEST-ARGS -- CMAKE-ARGS: configures, builds, runs the tests and
# notes the times. A build that fails ends the run; failing tests are reported at the end.
run_configuration() {
  local name=$1 dir=$2 ctest_args=() cmake_args=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  cmake_args=("$@")
  cmake -S . -B "$dir" -G Ninja -DTAVRIN_BUILD_TESTS=ON "${cmake_args[@]}"
  local build_start build_end test_end cpu_start cpu_built cpu_tested result=0
  build_start=$(date +%s)
  children_cpu_seconds cpu_start
  cmake --build "$dir" -j "$jobs"
  build_end=$(date +%s)
  children_cpu_seconds cpu_built
  # One test more than processors: about a fifth of the tests' time is spent waiting (programs
  # starting, LibreOffice, loopback servers), which keeps a processor idle otherwise.
  ctest --test-dir "$dir" --output-on-failure -j $((jobs + 1)) --timeout 600 "${ctest_args[@]}" || result=$?
  test_end=$(date +%s)
  children_cpu_seconds cpu_tested
  [ $result -eq 0 ] || status=$result
  # Processor time tells the cost on a machine shared with other work, where wall time does not.
  report+=("$name: build $((build_end - build_start)) s (CPU $((cpu_built - cpu_start)) s), tests $((test_end - build_end)) s (CPU $((cpu_tested - cpu_built)) s)$([ $result -eq 0 ] || echo ", tests FAILED")")
  echo "${report[-1]}"
}

# The benchmarks are compiled, not run: their timings mean something only without the
# sanitizers (a build of scripts/run.sh's kind).
run_configuration release+sanitizers "$build_dir" -- -DCMAKE_BUILD_TYPE=Release -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_BENCH=ON

printf '%s\n' "${report[@]}"
exit $status
