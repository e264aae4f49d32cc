#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then builds the benchmarks in Release.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

bash "$QVN_ROOT/tools/setup.sh"
qvn_build "$QVN_ROOT/build/test" Debug all -DQVN_SANITIZE=ON -DQVN_BUILD_TESTS=ON -DQVN_BUILD_BENCH=OFF
ctest --test-dir "$QVN_ROOT/build/test" --output-on-failure --parallel "$(nproc)"
qvn_build "$QVN_ROOT/build/bench" Release benchmarks -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=ON
