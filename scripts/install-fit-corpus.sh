#!/usr/bin/env bash
# Installs the Debian packages whose photos make up the corpus of the model
# fit (tools/model_fit). Only the fit needs them; the build, the tests and
# the benchmarks do not. Idempotent like install-deps.sh.
set -euo pipefail

PACKAGES=(plasma-workspace-wallpapers mate-backgrounds ukui-wallpapers)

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
echo "install-fit-corpus: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
