#!/usr/bin/env bash
# Installs the Debian packages the project needs, quietly, only when some are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config lld
  libsdl2-dev libpng-dev zlib1g-dev
  libvorbisidec-dev libvorbis-dev
  libfreetype-dev fonts-dejavu-core
  libcurl4-openssl-dev libssl-dev
  libfluidsynth-dev timgm6mb-soundfont
  libopencore-amrnb-dev
  librsvg2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgc-dev libpixman-1-dev
  xvfb xauth xz-utils
  universal-ctags python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The number-formatting tests check that output does not follow a German process locale.
need_locale=0
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  need_locale=1
  dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed" || missing+=(locales)
fi

[ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  # Another install running at the same time (a second build started beside this one) holds
  # dpkg's lock: wait for it rather than fail.
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ $need_locale -eq 1 ]; then
  echo "Generating the de_DE.UTF-8 locale for the tests"
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
