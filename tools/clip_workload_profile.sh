#!/usr/bin/env bash
# Profiles one side and phase of the clip workload benchmark under callgrind: only the phase's
# reads are collected (the table already open), and the functions that cost the most
# instructions are printed, with their own and their inclusive counts.
# Usage: tools/clip_workload_profile.sh <engine|sqlite|split> <phase> <folder> [rows]
#   phase: lookup_memo, lookup_blob, scan_memo, scan_blob, like or group
#   folder: a QVN_CLIP_FOLDER an earlier run filled ("append" at the same row count), e.g.
#           QVN_CLIP_FOLDER=/tmp/clips QVN_CLIP_PHASES=append build/bench/bench/clip_workload_bench
# The Release benchmark is used as tools/bench.sh builds it; QVN_PROFILE_TOP sets how many
# functions are printed (25 unless given).
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
side=${1:?side}
phase=${2:?phase}
folder=${3:?folder}
rows=${4:-20000}
bench="$QVN_ROOT/build/bench/bench/clip_workload_bench"
[ -x "$bench" ] || { echo "build the benchmarks first (tools/bench.sh)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind -q --tool=callgrind --collect-atstart=no --toggle-collect='bench::PhaseSpan::Run*' \
  --callgrind-out-file="$out" "$bench" --child "$side" "$phase" "$folder/$side" "$rows" 2048 20480 \
  >/dev/null
top=${QVN_PROFILE_TOP:-25}
# The function table of callgrind_annotate's output, the frames around the phase left out.
functions() {
  awk -v top="$top" '/file:function/ {table = 1; getline; next}
                     table && NF && !/\(100\.0%\)/ && shown < top {print; ++shown}'
}
echo "== $side $phase, $rows rows: $(grep '^totals:' "$out" | cut -d' ' -f2) instructions"
echo "-- own"
callgrind_annotate "$out" | functions
echo "-- inclusive"
callgrind_annotate --inclusive=yes "$out" | functions
