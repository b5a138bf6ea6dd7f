#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillmere need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git python3
  libboost1.81-dev libssl-dev nlohmann-json3-dev libbrotli-dev
  libcurl4-openssl-dev libsodium-dev libzip-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-16 libclang-rt-16-dev clang-format llvm
  protobuf-compiler libprotobuf-dev
  chromium xvfb xauth openbox xdotool x11-utils imagemagick
  minisign openssl curl webp librsvg2-bin
)
missing=()
# Node.js may come from elsewhere than Debian (with npm built in); install Debian's only when absent.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
