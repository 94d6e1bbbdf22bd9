#!/usr/bin/env bash
# Installs the Debian packages whose photos make up the corpus of the model
# fit (tools/model_fit). Only the fit needs them; the build, the tests and
# the benchmarks do not.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers
