#!/usr/bin/env bash
# Runs the libFuzzer programs by hand, longer than the test suites do.
# Usage: bash tools/fuzz.sh [seconds per fuzzer, default 60] [fuzzer names...]
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

seconds=${1:-60}
shift || true
fuzzers=("$@")
if ((${#fuzzers[@]} == 0)); then
  fuzzers=(index_page_fuzzer data_file_fuzzer expression_fuzzer clip_blob_fuzzer
           blob_rule_text_fuzzer tool_text_fuzzer image_decode_fuzzer version_resource_fuzzer
           windows_arguments_fuzzer expression_buffer_fuzzer main_dictionary_fuzzer
           custom_dictionary_fuzzer backup_file_fuzzer blob_chain_fuzzer table_repair_fuzzer
           import_parser_fuzzer table_stream_fuzzer old_table_fuzzer update_text_fuzzer
           key_script_fuzzer statement_fuzzer remote_reply_fuzzer rtf_reader_fuzzer
           grid_filter_fuzzer)
fi

bash "$QVN_ROOT/tools/setup.sh" clang libclang-rt-14-dev
for fuzzer in "${fuzzers[@]}"; do
  qvn_build "$QVN_ROOT/build/fuzz" RelWithDebInfo "$fuzzer" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DQVN_BUILD_FUZZERS=ON -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF
done
for fuzzer in "${fuzzers[@]}"; do
  corpus="$QVN_ROOT/build/fuzz/corpus/$fuzzer"
  mkdir -p "$corpus"
  echo "== $fuzzer for ${seconds}s"
  "$QVN_ROOT/build/fuzz/tests/fuzz/$fuzzer" -max_total_time="$seconds" "$corpus"
done
