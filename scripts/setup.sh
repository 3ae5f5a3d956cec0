#!/usr/bin/env bash
# Installs what is missing, then configures and builds Keyvora into build/ (only the given
# targets, when some are given). Run by run.sh, test.sh and package.sh; quiet and quick when
# everything is there.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Compilations are cached by content, not by the folder of the clone, so a fresh clone
# (or a second work tree) reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev qt6-translations-l10n
  libsqlcipher-dev sqlcipher libssl-dev libjpeg-dev
  libpq-dev postgresql-15 openssl   # the class server's client library; the server for the tests
  libsdl2-mixer-dev timgm6mb-soundfont
  fonts-noto-cjk python3-fonttools   # the interface font is cut from Noto Sans CJK SC
  libbenchmark-dev libx11-dev libxdamage-dev xvfb
  clang-14 libclang-rt-14-dev   # libFuzzer, for the fuzz runs of ./test.sh
  dpkg-dev appstream desktop-file-utils xdotool   # package.sh and the package test
  libcairo2-dev libpango1.0-dev fonts-dejavu-core   # the PDF module draws with cairo and Pango
  poppler-utils                 # pdftotext, pdffonts, pdfinfo: the tests read the PDF reports back
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build ${1:+--target "$@"}

# The setting with the database password, readable by its owner only.
if [ ! -f program/keyvora.conf ]; then
  mkdir -p program
  (umask 077 && cp assets/keyvora.conf program/keyvora.conf)
fi
chmod 600 program/keyvora.conf
