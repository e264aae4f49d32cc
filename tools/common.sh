# Shared by the build scripts: configures and builds one build tree.
# Usage: qvn_configure <build dir> <build type> [extra cmake arguments...]
qvn_configure() {
  local build_dir=$1 build_type=$2
  shift 2
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$QVN_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${launcher[@]}" "$@"
}

# Usage: qvn_build <build dir> <build type> <target> [extra cmake arguments...]
qvn_build() {
  local build_dir=$1 build_type=$2 target=$3
  shift 3
  qvn_configure "$build_dir" "$build_type" "$@"
  cmake --build "$build_dir" --parallel "$(nproc)" --target "$target"
}

# A tree configured by another compiler starts over: on a change of compiler CMake drops its cache,
# and with it the options given with the change.
# Usage: qvn_forget_other_compiler <build dir> <C++ compiler command>
qvn_forget_other_compiler() {
  local cache="$1/CMakeCache.txt" wanted
  [[ -f $cache ]] || return 0
  wanted=$(readlink -f "$(command -v "$2")")
  if [[ $(readlink -f "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")") != "$wanted" ]]; then
    rm -rf "$cache" "$1/CMakeFiles"
  fi
}
