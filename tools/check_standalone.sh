#!/usr/bin/env bash
# Compiles sources and headers each on its own, syntax only (no code, no link), with the flags
# of a build without unity batches: in a unity batch an earlier source can lend a later one an
# include it lacks, so a batched build stays green while an ordinary build fails.
# Usage: tools/check_standalone.sh [--all | --files <file>... | <git revision>]
#   --all (the default)  every source and header of the repository
#   --files              the files named, relative to the source root
#   <git revision>       the sources and headers changed since the revision
# A file costs 1 to 25 CPU-seconds (a test source with GoogleTest the most), so CI checks only
# what a change touched. QVN_CHECK_JOBS sets the compiler runs at a time (default 2),
# QVN_CHECK_BUILD_DIR the build folder (default build/standalone).
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"
jobs=${QVN_CHECK_JOBS:-2}
since=${1:---all}
build_dir=${QVN_CHECK_BUILD_DIR:-"$QVN_ROOT/build/standalone"}

# Configuring writes compile_commands.json; only the generated sources need building. Asked
# for by name, ninja would first build every library of the targets they belong to (a cold
# cache: some 300 CPU-seconds), so only their generator programs are built and the commands
# that write them run here.
qvn_configure "$build_dir" Debug -DQVN_BUILD_TESTS=ON -DQVN_BUILD_BENCH=ON -DCMAKE_UNITY_BUILD=OFF >/dev/null
mapfile -t generated < <(ninja -C "$build_dir" -t targets all | sed -n 's#^\(generated/[^:]*\.\(h\|cpp\)\): .*#\1#p')
if ((${#generated[@]})); then
  # A generator is an input built in the tree (a relative path), not an order-only one (||).
  mapfile -t generators < <(for file in "${generated[@]}"; do
    ninja -C "$build_dir" -t query "$file" | sed -n '/^  input:/,/^  outputs:/{/^    [^/|]/p}'
  done | sed 's/^ *//' | sort -u)
  ninja -C "$build_dir" "${generators[@]}" >/dev/null
  ninja -C "$build_dir" -t commands -s "${generated[@]}" | bash -e
fi

# One "<file>\t<command>" line per source, the command unescaped from its JSON string.
commands=$(mktemp)
job_list=$(mktemp)
trap 'rm -f "$commands" "$job_list"' EXIT
sed -n -e 's/^  "command": "\(.*\)",$/C\1/p' -e 's/^  "file": "\(.*\)",\{0,1\}$/F\1/p' \
  "$build_dir/compile_commands.json" |
  awk '/^C/ { command = substr($0, 2) } /^F/ { print substr($0, 2) "\t" command }' |
  sed -e 's/\\"/"/g' -e 's/\\\\/\\/g' >"$commands"

# The files to check, relative to the source root.
cd "$QVN_ROOT"
if [[ $since == --files ]]; then
  files=("${@:2}")
elif [[ $since == --all ]]; then
  # The tests' sources first, where unity batches mix the most files, then the others, then
  # the headers.
  mapfile -t files < <(git ls-files 'tests/*.cpp'; git ls-files '*.cpp' ':!tests/*'; git ls-files '*.h')
else
  mapfile -t files < <(git diff --name-only --diff-filter=AMR "$since" -- '*.cpp' '*.h')
fi

# "<header>\t<source>" for each source that includes a header to check: a header takes the flags
# of a target that uses it, where there is one.
includers="$build_dir/standalone_includers.txt"
: >"$includers"
for file in "${files[@]}"; do
  [[ $file == *.h ]] || continue
  name=$(basename "$file")
  git -C "$QVN_ROOT" grep -l -E "#include \"([^\"]*/)?${name//./\\.}\"" -- '*.cpp' |
    sed "s|^|$file\t$QVN_ROOT/|" >>"$includers" || true
done

# One "<file>\t<syntax-only command>" line per file that a build compiles. A header takes the
# flags of a source that includes it, else of the source in its folder (or the nearest folder
# above) with the most flags, and is included into an empty source, so "#pragma once" does not
# warn.
printf '%s\n' "${files[@]}" | awk -F '\t' -v root="$QVN_ROOT" -v generated="$build_dir/generated" '
  FILENAME == ARGV[2] {
    if (!($1 in includer) && ($2 in commands)) includer[$1] = commands[$2]
    next
  }
  FNR == NR {
    command = $2
    sub(/ -o [^ ]*/, "", command)
    commands[$1] = command
    folder = $1
    sub(/\/[^\/]*$/, "", folder)
    # The source of the folder with the most flags: its target reaches the most headers.
    if (!(folder in folder_commands) || length(command) > length(folder_commands[folder])) {
      folder_commands[folder] = command
    }
    next
  }
  /\.cpp$/ {
    if ((root "/" $0) in commands) {
      command = commands[root "/" $0]
      sub(/ -c /, " -fsyntax-only ", command)
      print $0 "\t" command
    } else skipped++
    next
  }
  {
    folder = root "/" $0
    do sub(/\/[^\/]*$/, "", folder); while (!(folder in folder_commands) && length(folder) > length(root))
    if ($0 in includer) command = includer[$0]
    else if (folder in folder_commands) command = folder_commands[folder]
    else { skipped++; next }
    # A neighbour source may belong to a target without the generated headers a header uses.
    sub(/ -c [^ ]*$/, " -I" generated " -fsyntax-only -include " root "/" $0 " -x c++ /dev/null",
        command)
    print $0 "\t" command
  }
  END { print skipped + 0 > "/dev/stderr" }' "$commands" "$includers" - >"$job_list" 2>"$commands.skipped"
skipped=$(cat "$commands.skipped")
rm -f "$commands.skipped"
count=$(wc -l <"$job_list")
echo "Compiling $count files each on its own ($skipped not part of this build)"
# Each line runs in its own shell from the build folder; a failing one prints its errors, and
# xargs reports failure once all have run.
read -r -d '' run_one <<'EOF' || true
file=${1%%$'\t'*}
eval "${1#*$'\t'}" || { echo "Does not compile on its own: $file" >&2; exit 1; }
EOF
(cd "$build_dir" && xargs -d '\n' -n1 -P "$jobs" bash -c "$run_one" _ <"$job_list")
echo "Every checked file compiles on its own"
