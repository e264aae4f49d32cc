#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, and runs the process runner's tests under ThreadSanitizer. The benchmarks
# are built in the same tree so that they keep compiling; tools/bench.sh runs them in Release.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

# Unity builds (a batch of 64 sources per compiler run: a test batch of 32 paid a quarter more
# for the headers and templates each batch compiles again) and line tables only (-g1), which
# keep file and line in a sanitizer's report and cost a seventh less than full debug data.
fast_build=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=64 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# The sanitized trees are compiled by clang: on two cores it takes about 45% less CPU than GCC for
# the same sources. GCC still compiles the release build and each changed file in CI's standalone
# check, so both compilers keep accepting every source.
clang_build=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# The database engine and the clip store are compiled with -O1: the suites spend most of their
# time in the engine's loops, and the engine's two largest suites then take a quarter of their
# CPU while building them costs a quarter more.
optimized=(-DQVN_OPTIMIZED_LIBRARIES="dbengine_core;dbengine_sql;dbengine_core_maintenance;dbengine_filters;dbengine_query;dbengine_components;clipstore")

# The test programs share one precompiled header, the benchmarks another (cmake/QvnTargets.cmake).
# ccache caches the compiles that read one only when told that the header's macros and times
# may differ from the source's own; otherwise it runs them every time.
shared_headers=(-DQVN_SHARED_PRECOMPILED_HEADERS=ON)
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"

bash "$QVN_ROOT/tools/setup.sh"
qvn_forget_other_compiler "$QVN_ROOT/build/test" clang++
qvn_build "$QVN_ROOT/build/test" Debug all -DQVN_SANITIZE=ON -DQVN_BUILD_TESTS=ON -DQVN_BUILD_BENCH=ON \
  "${fast_build[@]}" "${clang_build[@]}" "${optimized[@]}" "${shared_headers[@]}"
ctest --test-dir "$QVN_ROOT/build/test" --output-on-failure --parallel "$(nproc)"
# The process runner's tests once more under ThreadSanitizer, in a build tree of their own.
qvn_forget_other_compiler "$QVN_ROOT/build/tsan" clang++
qvn_build "$QVN_ROOT/build/tsan" Debug actions_tests -DQVN_TSAN=ON -DQVN_BUILD_TESTS=ON -DQVN_BUILD_BENCH=OFF \
  "${fast_build[@]}" "${clang_build[@]}"
TSAN_OPTIONS=halt_on_error=1 "$QVN_ROOT/build/tsan/tests/actions_tests" --gtest_brief=1
