#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample need, only
# those that are missing. Sourced by test.sh, run.sh and the other scripts.
sld_packages=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libdeflate-dev libgtest-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
  fonts-liberation2 xvfb xauth xdotool x11-apps imagemagick
  libfontconfig-dev
  poppler-utils
  elfutils
  libx11-dev libxcb1-dev libxss-dev libxext-dev
  x11-utils x11-xserver-utils openbox dbus-daemon
  librsvg2-bin lintian desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
)
sld_install_deps() {
  local missing=()
  for p in "${sld_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
