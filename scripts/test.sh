#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build_dir=${TAVRIN_TEST_BUILD_DIR:-build-test}
jobs=${TAVRIN_JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVRIN_BUILD_TESTS=ON \
  -DTAVRIN_SANITIZE=ON
build_start=$(date +%s)
cmake --build "$build_dir" -j "$jobs"
build_end=$(date +%s)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600 || status=$?
test_end=$(date +%s)
echo "build: $((build_end - build_start)) s, tests: $((test_end - build_end)) s"
exit $status
