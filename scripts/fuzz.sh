#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds, at most four at once (one process
# each; TAVRIN_FUZZ_PARALLEL changes it), over its seeds (fuzz/seeds/<family>/, the files fuzz/seeds/<family>.txt names, and
# its own regressions); the shared regressions are inputs that were slow or deep by design
# (a million saved states, forms 200 deep) and are replayed by the tests, not mutated here; findings and the grown corpora stay in
# fuzz-work/<family>/. A target that finds something starts again over its grown corpus for
# the time left, so that one find does not end its run. Build the targets first (README,
# "Fuzzing"). Prints each target's executions, rate and findings, and the total.
#   scripts/fuzz.sh SECONDS [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?seconds per target}
build=${2:-build-fuzz}
# TAVRIN_FUZZ_FAMILIES picks some of them ("comments pages").
read -r -a families <<<"${TAVRIN_FUZZ_FAMILIES:-open comments textedit decorations pages save}"
parallel=${TAVRIN_FUZZ_PARALLEL:-4}
work=fuzz-work

# libFuzzer's own checks stay; its entropic scheduling is off: its bookkeeping over the
# engine's tens of thousands of features cost more than the inputs did (a tenth of the rate).
run_one() {
  local family=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/seeds"
  if [ -f "fuzz/seeds/$family.txt" ]; then
    while read -r seed; do
      [ -n "$seed" ] && cp -f "$seed" "$dir/seeds/"
    done <"fuzz/seeds/$family.txt"
  fi
  local extra=()
  [ -d "fuzz/seeds/$family" ] && extra+=("fuzz/seeds/$family")
  [ -d "fuzz/regressions/$family" ] && extra+=("fuzz/regressions/$family")
  local start=$SECONDS left=$seconds
  : >"$dir/log"
  while [ "$left" -gt 0 ]; do
    "$build/bin/folvane_fuzz_$family" -entropic=0 -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
      -close_fd_mask=3 -print_final_stats=1 -max_total_time="$left" -artifact_prefix="$dir/" \
      "$dir/corpus" "$dir/seeds" "${extra[@]}" >>"$dir/log" 2>&1 || true
    left=$((seconds - (SECONDS - start)))
  done
}
# Allocation stacks a few frames deep and a small quarantine: a use after free is still caught
# within the input that freed the block, at a fraction of the cost of the defaults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=8:quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}
export -f run_one
export seconds build work
mkdir -p "$work"
printf '%s\n' "${families[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

total=0
for family in "${families[@]}"; do
  log=$work/$family/log
  # Every start prints its statistics, a start that ended in a find too.
  runs=$(awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}' "$log")
  rate=$((runs / seconds))
  found=$(find "$work/$family" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
  printf '%-12s %9s executions %6s/s  %s findings\n' "$family" "$runs" "$rate" "$found"
  total=$((total + runs))
done
echo "total: $total executions"
