#!/usr/bin/env bash
# Photos per second of ZiridaCommandline against ImageMagick's
# "convert -auto-level -auto-gamma", side by side in one run: both read the
# same photos from disk, correct them and write them in the same format.
# Each photo is taken REPEAT times (default 5) so that a few photos still
# give a measurable run. The outputs stay in build/bench-enhance/ for a
# look at both results.
#
# usage: scripts/bench-enhance.sh [PHOTO|FOLDER ...] [-n REPEAT]
#   (photos as for scripts/enhance.sh; environment as scripts/build-release.sh)
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."

repeat=5
inputs=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n)
      if [ $# -lt 2 ] || ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then echo "bench-enhance.sh: -n needs a count" >&2; exit 1; fi
      repeat=$2
      shift 2
      ;;
    -*) echo "bench-enhance.sh: unknown option $1" >&2; exit 1 ;;
    *) inputs+=("$1"); shift ;;
  esac
done

if ! convert -version 2>/dev/null | grep -q ImageMagick; then
  echo "bench-enhance.sh: ImageMagick's convert is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
build_dir=$(./scripts/build-release.sh)
# shellcheck source=scripts/photo-list.sh
. ./scripts/photo-list.sh
collect_photos "$build_dir" "${inputs[@]+"${inputs[@]}"}"
for i in "${!not_photos[@]}"; do
  echo "bench-enhance.sh: skipping ${not_photos[$i]}: ${not_photo_kinds[$i]}, not a photo file" >&2
done

out="$PWD/build/bench-enhance"
rm -rf "$out"
mkdir -p "$out/zirida" "$out/imagemagick"
list="$out/images_bench.lst"
: >"$list"
sources=()
targets=()
count=0
for p in "${photos[@]}"; do
  case "$p" in *'|'* | *$'\n'*) continue ;; esac
  name=$(basename "$p")
  for ((r = 1; r <= repeat; r++)); do
    count=$((count + 1))
    printf '%s|%s\n' "$p" "$out/zirida/$r-$name" >>"$list"
    sources+=("$p")
    targets+=("$out/imagemagick/$r-$name")
  done
done

now() { date +%s.%N; }
# Arithmetic on decimal numbers (awk is part of every Debian system).
calc() { awk "BEGIN { print $1 }"; }

start=$(now)
"$build_dir/enhancer/ZiridaCommandline" -l "$list" -s -i -b "$out/zirida" >"$out/zirida.log"
zirida_seconds=$(calc "$(now) - $start")

start=$(now)
for i in "${!sources[@]}"; do
  convert "${sources[$i]}" -auto-level -auto-gamma "${targets[$i]}"
done
magick_seconds=$(calc "$(now) - $start")

errors=$(grep -c '^image .*: not enhanced' "$out/zirida.log" || true)
printf '%d photo(s) x %d = %d conversions, %d processor(s); outputs in %s\n' \
  "${#photos[@]}" "$repeat" "$count" "$(nproc)" "$out"
printf '%-44s %8s %10s\n' "program" "seconds" "photos/s"
printf '%-44s %8.2f %10.2f\n' "ZiridaCommandline (one process, whole list)" "$zirida_seconds" \
  "$(calc "$count / $zirida_seconds")"
printf '%-44s %8.2f %10.2f\n' "convert -auto-level -auto-gamma (per photo)" "$magick_seconds" \
  "$(calc "$count / $magick_seconds")"
if [ "$errors" -ne 0 ]; then echo "ZiridaCommandline did not enhance $errors photo(s): see $out/zirida.log"; fi
