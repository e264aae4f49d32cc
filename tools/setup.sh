#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, plus any named on the command
# line; skips what dpkg already has.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config mold ccache
  # The sanitized test tree and the fuzzers are compiled by clang, with its sanitizer runtimes.
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev nettle-dev libpng-dev libjpeg-dev libopenjp2-7-dev libpcre2-dev
  xvfb libx11-dev libxtst-dev libxrandr-dev libxfixes-dev libxres-dev xclip xdotool
  wamerican hunspell libhunspell-dev hunspell-en-us
  libsqlite3-dev
  libicu-dev
  libcurl4-openssl-dev
  qt6-base-dev libxcb1-dev fonts-dejavu-core
  qt6-multimedia-dev
  locales
  xdg-utils
  poppler-utils
  openbox
  # A Wayland session for the program through XWayland; with qt6-wayland Qt could choose
  # Wayland by itself, as on a user's desktop.
  weston xwayland wl-clipboard qt6-wayland
  adwaita-icon-theme
  desktop-file-utils
  "$@"
)

# The settings tests run one case under a locale whose decimal separator is a comma.
ensure_comma_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    "${sudo_prefix[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

sudo_prefix=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_prefix=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  ensure_comma_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo_prefix[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_comma_locale
