#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build-fuzz) and runs each for a bounded time, one after
# the other on one core. Seeds come from tests/fuzz/corpus/<target>; what a run adds to the corpus
# stays in build-fuzz/fuzz-corpus/<target>, and a crashing input lands in
# build-fuzz/fuzz-artifacts/<target>/ (the script then ends non-zero).
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# Needs clang and libclang-rt-14-dev (not needed by the ordinary build).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
EACH=${1:-60}
shift || true
ALL=(fuzz_roster fuzz_workshoplist fuzz_signfile fuzz_zip fuzz_inifile fuzz_search fuzz_datetext fuzz_sntp)
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL[@]}")

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 2
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_FUZZ=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-2}" --target "${TARGETS[@]}"

# Qt keeps caches for the whole process (codecs, time zones); they are no leak of an input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
failed=0
printf '%-18s %8s %12s %8s %8s %s\n' target seconds executions cov ft result
for t in "${TARGETS[@]}"; do
  corpus="$BUILD/fuzz-corpus/$t"
  artifacts="$BUILD/fuzz-artifacts/$t/"
  log="$BUILD/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  start=$(date +%s)
  result=clean
  # -timeout: an input that takes seconds is a finding too (a parser that hangs the screen).
  if ! "$BUILD/tests/fuzz/$t" -max_total_time="$EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$ROOT/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    result="CRASH (see $log, input in $artifacts)"
    failed=1
  fi
  secs=$(( $(date +%s) - start ))
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-18s %8s %12s %8s %8s %s\n' "$t" "$secs" "${execs:--}" "${cov:--}" "${ft:--}" "$result"
done
exit $failed
