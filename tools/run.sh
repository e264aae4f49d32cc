#!/usr/bin/env bash
# Installs what is missing, builds the program (with the sample tool and the American
# dictionary beside it) in Release and runs it on the user's display.
# Without a display (a server, CI) it starts a virtual one (Xvfb), runs the program there, copies
# a sample text and a picture with xclip, waits a few seconds (QVN_RUN_SECONDS, default 5),
# saves a screenshot of its window, asks it to quit and prints the screenshot's path.
set -euo pipefail
QVN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QVN_ROOT/tools/common.sh"

bash "$QVN_ROOT/tools/setup.sh"
build="$QVN_ROOT/build/release"
qvn_build "$build" Release quillvane -DQVN_BUILD_TESTS=OFF -DQVN_BUILD_BENCH=OFF
# The console tool and the American dictionary go beside the program.
cmake --build "$build" --parallel "$(nproc)" --target qvn_sampletool american_dictionary
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$build/quillvane" "$@"
fi

cmake --build "$build" --target qvn_xwindow
xwindow="$build/tools/qvn_xwindow"
artifacts="$build/artifacts"
mkdir -p "$artifacts"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
program_pid=
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s "$display_file" ]] && break
  sleep 0.1
done
[[ -s "$display_file" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
echo "No display: running Quillvane on the virtual display $DISPLAY"

"$build/quillvane" "$@" &
program_pid=$!
# A sample text and a picture copied by another program, so the screenshot shows them captured.
sleep 2
printf 'Quillvane sample text\ncopied with xclip' | xclip -selection clipboard
sleep 1
xclip -selection clipboard -t image/png -i "$QVN_ROOT/tools/samples/sample_picture.png"
sleep "${QVN_RUN_SECONDS:-5}"
screenshot="$artifacts/quillvane_run.png"
"$xwindow" screenshot "$screenshot" Quillvane
"$xwindow" quit Quillvane || true
wait "$program_pid" || true
program_pid=
echo "Screenshot of the Quillvane window: $screenshot"
