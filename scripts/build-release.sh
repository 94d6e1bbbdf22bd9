#!/usr/bin/env bash
# Installs what is missing and builds the enhancer and the sample photo
# without sanitizers, tests or benchmarks: the build the enhancement and
# benchmark scripts run. Prints the build folder.
# Environment: BUILD_DIR (default build/release), ZIRIDA_SANITIZE (default
# OFF), JOBS (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh >&2

build_dir=${BUILD_DIR:-build/release}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIRIDA_SANITIZE="${ZIRIDA_SANITIZE:-OFF}" \
  -DZIRIDA_BUILD_TESTS=OFF -DZIRIDA_BUILD_BENCH=OFF >&2
cmake --build "$build_dir" -j "$jobs" --target ZiridaCommandline sample_photo >&2
echo "$PWD/$build_dir"
