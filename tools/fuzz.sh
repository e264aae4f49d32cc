#!/usr/bin/env bash
# Runs the libFuzzer programs by hand, longer than the test suites do.
# Usage: bash tools/fuzz.sh [seconds per fuzzer, default 60] [fuzzer names...]
# Without names every fuzzer the build defines runs. QVN_FUZZ_JOBS caps the build's jobs.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

seconds=${1:-60}
shift || true
build_dir="$QVN_ROOT/build/fuzz"
fuzz_options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQVN_BUILD_FUZZERS=ON
              -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF)

bash "$QVN_ROOT/tools/setup.sh" clang libclang-rt-14-dev
qvn_configure "$build_dir" RelWithDebInfo "${fuzz_options[@]}"

fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
  # The build writes the name of every fuzzer it defines.
  mapfile -t fuzzers < "$build_dir/fuzzers.txt"
fi
cmake --build "$build_dir" --parallel "${QVN_FUZZ_JOBS:-$(nproc)}" --target "${fuzzers[@]}"
for fuzzer in "${fuzzers[@]}"; do
  corpus="$build_dir/corpus/$fuzzer"
  mkdir -p "$corpus"
  echo "== $fuzzer for ${seconds}s"
  "$build_dir/tests/fuzz/$fuzzer" -max_total_time="$seconds" "$corpus"
done
