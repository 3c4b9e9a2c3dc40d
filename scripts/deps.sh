#!/usr/bin/env bash
# Installs the Debian packages the project needs, quietly, only when some are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libvorbisidec-dev libvorbis-dev
  libfreetype-dev fonts-dejavu-core
  libcurl4-openssl-dev
  libfluidsynth-dev timgm6mb-soundfont
  libopencore-amrnb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgc-dev libpixman-1-dev
  xvfb xauth xz-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
