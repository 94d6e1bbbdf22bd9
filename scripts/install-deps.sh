#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need,
# or, given package names, those packages instead (install-fit-corpus.sh).
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format clang
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev libwebp-dev libraw-dev
  liblcms2-dev zlib1g-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-dnn-dev
  libssl-dev libcrypto++-dev
  qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  qt5-image-formats-plugins
  imagemagick
  xvfb xauth
  exfatprogs exfat-fuse libfuse3-dev fuse3
)
if [ $# -gt 0 ]; then PACKAGES=("$@"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
