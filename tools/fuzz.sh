#!/usr/bin/env bash
# Runs the libFuzzer programs by hand, longer than the test suites do.
# Usage: bash tools/fuzz.sh [seconds per fuzzer, default 60] [fuzzer names...]
# Without names every fuzzer the build defines runs, from its seeds (tests/fuzz/seeds/<fuzzer>/)
# with its dictionary (tests/fuzz/dicts/<fuzzer>.dict). QVN_FUZZ_JOBS caps the build's jobs;
# QVN_FUZZ_RSS_MB (default 2048) and QVN_FUZZ_TIMEOUT (seconds an input may take, default 10)
# are the limits past which an input counts as a finding. Findings are saved under
# build/fuzz/artifacts/<fuzzer>/; the script runs every fuzzer and fails at the end if any found one.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

seconds=${1:-60}
shift || true
build_dir="$QVN_ROOT/build/fuzz"
# Unity batches as in the test build: a cold build of the engine fits 2 cores.
fuzz_options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQVN_BUILD_FUZZERS=ON
              -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF
              -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32)

bash "$QVN_ROOT/tools/setup.sh"
qvn_configure "$build_dir" RelWithDebInfo "${fuzz_options[@]}"

fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
  # The build writes the name of every fuzzer it defines.
  mapfile -t fuzzers < "$build_dir/fuzzers.txt"
fi
cmake --build "$build_dir" --parallel "${QVN_FUZZ_JOBS:-$(nproc)}" --target "${fuzzers[@]}"

# The fuzz build lets undefined behaviour go on after its report; stop there so that it counts.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=()
for fuzzer in "${fuzzers[@]}"; do
  corpus="$build_dir/corpus/$fuzzer"
  artifacts="$build_dir/artifacts/$fuzzer"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [[ -d "$QVN_ROOT/tests/fuzz/seeds/$fuzzer" ]]; then seeds=("$QVN_ROOT/tests/fuzz/seeds/$fuzzer"); fi
  # The words of an input language, for libFuzzer to insert whole.
  dictionary=()
  if [[ -f "$QVN_ROOT/tests/fuzz/dicts/$fuzzer.dict" ]]; then
    dictionary=(-dict="$QVN_ROOT/tests/fuzz/dicts/$fuzzer.dict")
  fi
  echo "== $fuzzer for ${seconds}s"
  if ! "$build_dir/tests/fuzz/$fuzzer" -max_total_time="$seconds" \
         -rss_limit_mb="${QVN_FUZZ_RSS_MB:-2048}" -timeout="${QVN_FUZZ_TIMEOUT:-10}" \
         -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" "$corpus" "${seeds[@]}"; then
    failed+=("$fuzzer")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "Findings (see $build_dir/artifacts/): ${failed[*]}" >&2
  exit 1
fi
