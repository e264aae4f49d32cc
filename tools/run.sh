#!/usr/bin/env bash
# Installs what is missing, builds the program (with the sample tool and the American
# dictionary beside it) in Release and runs it.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

bash "$QVN_ROOT/tools/setup.sh"
qvn_build "$QVN_ROOT/build/release" Release quillvane -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF
# The console tool and the American dictionary go beside the program.
cmake --build "$QVN_ROOT/build/release" --parallel "$(nproc)" --target qvn_sampletool american_dictionary
exec "$QVN_ROOT/build/release/quillvane" "$@"
