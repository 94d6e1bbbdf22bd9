#!/usr/bin/env bash
# Enhances photos with ZiridaCommandline, the enhancer the hot folder runs:
# installs what is missing, builds (scripts/build-release.sh), writes the
# image list, runs the enhancer on it and reports, per photo, what the
# library did and where the enhanced photo is.
#
# usage: scripts/enhance.sh [PHOTO|FOLDER ...] [-o OUTDIR]
#   PHOTO|FOLDER  photos, or folders whose images are taken (not their
#                 subfolders); default: ../shared/testdata/photos when
#                 present, else a generated dull, colour-cast sample photo
#   -o OUTDIR     where the enhanced photos go (default build/enhanced);
#                 each keeps its name, a repeated name gets a number
# Environment: as scripts/build-release.sh.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
root=$PWD

# The usage text: the comment block from "usage:" to the first line that is
# not a comment.
usage() { sed -n '/^# usage:/,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; }

outdir=""
inputs=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o)
      if [ $# -lt 2 ]; then usage >&2; exit 1; fi
      outdir=$2
      shift 2
      ;;
    -h | --help) usage; exit 0 ;;
    --) shift; inputs+=("$@"); break ;;
    -*) echo "enhance.sh: unknown option $1" >&2; usage >&2; exit 1 ;;
    *) inputs+=("$1"); shift ;;
  esac
done
case "$outdir" in
  "") outdir="$root/build/enhanced" ;;
  /*) ;;
  *) outdir="$caller_dir/$outdir" ;;
esac
# Printed and listed without "." and ".." steps (links are not resolved).
outdir=$(realpath -m -s -- "$outdir")

build_dir=$(./scripts/build-release.sh)
# shellcheck source=scripts/photo-list.sh
. ./scripts/photo-list.sh
collect_photos "$build_dir" "${inputs[@]+"${inputs[@]}"}"
if [ ${#photos[@]} -eq 0 ]; then
  echo "enhance.sh: no photos found" >&2
  exit 1
fi

# The list and the result file stay in the build folder for a look.
work="$root/build/enhance-list"
mkdir -p "$work"
rm -f "$work/images_enhance.res"
list="$work/images_enhance.lst"
declare -A used=()
: >"$list"
for p in "${photos[@]}"; do
  # The list holds "source|output" lines: a name with a bar or a line
  # break cannot be listed.
  case "$p" in *'|'* | *$'\n'*) echo "enhance.sh: skipping $p: its name holds '|' or a line break" >&2; continue ;; esac
  name=$(basename "$p")
  n=1
  candidate=$name
  while [ -n "${used[$candidate]+x}" ]; do n=$((n + 1)); candidate="$n-$name"; done
  used[$candidate]=1
  printf '%s|%s\n' "$p" "$outdir/$candidate" >>"$list"
done

args=(-l "$list" -s -i -b "$outdir")
echo "Enhancing ${#photos[@]} photo(s) into $outdir"
status=0
"$build_dir/enhancer/ZiridaCommandline" "${args[@]}" || status=$?
if [ -f "$work/images_enhance.res" ]; then
  echo "Result file summary:"
  # A name that is not UTF-8 stands in the file as units U+DC80..U+DCFF,
  # which iconv cannot convert (-c leaves them out); the summary is ASCII.
  iconv -c -f UTF-16LE -t UTF-8 "$work/images_enhance.res" | sed -n '/^END_IMAGES/,$p' | sed '1d; s/^/  /'
fi
exit $status
