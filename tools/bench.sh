#!/usr/bin/env bash
# Builds every benchmark in Release and runs each once, printing its results.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

build_dir="$QVN_ROOT/build/bench"
qvn_build "$build_dir" Release benchmarks -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=ON
for bench in "$build_dir"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
