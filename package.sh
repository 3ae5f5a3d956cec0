#!/usr/bin/env bash
# Builds the Debian package keyvora_VERSION_amd64.deb into this folder: installs what is
# missing and builds what the package holds in build/ (scripts/setup.sh, as ./run.sh does),
# then packs it with CPack, and checks the package with lintian, which fails it on any error.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh keyvora-package-contents
if ! command -v lintian >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq lintian
fi
rm -rf build/package
cpack --config build/CPackConfig.cmake -B "$PWD/build/package"
deb=$(echo build/package/keyvora_*_amd64.deb)
mv "$deb" .
deb=$(basename "$deb")
rm -rf build/package
lintian --fail-on error "$deb"
echo "Made $deb"
