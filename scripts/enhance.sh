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
# Exit status: 0 every photo enhanced; 1 a usage error, a photo or folder
#   named that does not exist, or no photos found; 6 the run completed but
#   some photo was not enhanced (refused by the enhancer, not a photo file,
#   or a name the image list cannot carry); else the enhancer's own status
#   when it could not complete the run (2 list, 3 parameters or library,
#   4 result file, 5 ended by SIGTERM or SIGINT), or that of a failed
#   installation or build.
# Environment: as scripts/build-release.sh; and
#   ZIRIDA_ENHANCER   an enhancer program to run instead of building one
#                     (nothing is installed or built; the sample photo is
#                     looked for in the build folder above the program)
#   ZIRIDA_ENHANCE_LIST_DIR  where the image list and the result file go
#                     (default build/enhance-list)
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

if [ -n "${ZIRIDA_ENHANCER:-}" ]; then
  enhancer=$(realpath -- "$ZIRIDA_ENHANCER")
  if [ ! -f "$enhancer" ] || [ ! -x "$enhancer" ]; then
    echo "enhance.sh: ZIRIDA_ENHANCER is not a program: $ZIRIDA_ENHANCER" >&2
    exit 1
  fi
  build_dir=$(dirname "$(dirname "$enhancer")")
else
  build_dir=$(./scripts/build-release.sh)
  enhancer="$build_dir/enhancer/ZiridaCommandline"
fi
# shellcheck source=scripts/photo-list.sh
. ./scripts/photo-list.sh
collect_photos "$build_dir" "${inputs[@]+"${inputs[@]}"}"
if [ ${#photos[@]} -eq 0 ] && [ ${#not_photos[@]} -eq 0 ]; then
  echo "enhance.sh: no photos found" >&2
  exit 1
fi

# A name printed on one line: a line break as \n.
one_line() { local name=${1//$'\n'/\\n}; printf '%s' "$name"; }

# Photos that never reach the enhancer, each said on its own line and
# counted with those it does not enhance.
not_listed=0
for i in "${!not_photos[@]}"; do
  echo "not enhanced: $(one_line "${not_photos[$i]}"): ${not_photo_kinds[$i]}, not a photo file"
  not_listed=$((not_listed + 1))
done

# The list and the result file stay in the build folder for a look.
work=${ZIRIDA_ENHANCE_LIST_DIR:-$root/build/enhance-list}
case "$work" in /*) ;; *) work="$caller_dir/$work" ;; esac
mkdir -p "$work"
rm -f "$work/images_enhance.res"
list="$work/images_enhance.lst"
declare -A used=()
: >"$list"
listed=0
for p in "${photos[@]+"${photos[@]}"}"; do
  # The list holds "source|output" lines: a name with a bar or a line
  # break cannot be listed.
  case "$p" in
    *'|'* | *$'\n'*)
      echo "not enhanced: $(one_line "$p"): its name holds '|' or a line break, which the image list cannot carry"
      not_listed=$((not_listed + 1))
      continue
      ;;
  esac
  name=$(basename "$p")
  n=1
  candidate=$name
  while [ -n "${used[$candidate]+x}" ]; do n=$((n + 1)); candidate="$n-$name"; done
  used[$candidate]=1
  printf '%s|%s\n' "$p" "$outdir/$candidate" >>"$list"
  listed=$((listed + 1))
done

status=0
enhanced=0
refused=0
if [ $listed -gt 0 ]; then
  args=(-l "$list" -s -i -b "$outdir")
  echo "Enhancing $listed photo(s) into $outdir"
  "$enhancer" "${args[@]}" || status=$?
  if [ $status -ne 0 ]; then
    echo "enhance.sh: the enhancer did not complete the run (exit status $status)" >&2
    exit $status
  fi
  # A name that is not UTF-8 stands in the file as units U+DC80..U+DCFF,
  # which iconv cannot convert (-c leaves them out, and says so in its
  # status); the summary is ASCII.
  summary=$({ iconv -c -f UTF-16LE -t UTF-8 "$work/images_enhance.res" || true; } | sed -n '/^END_IMAGES/,$p' | sed '1d')
  echo "Result file summary:"
  printf '%s\n' "$summary" | sed 's/^/  /'
  enhanced=$(printf '%s\n' "$summary" | sed -n 's/^Number of processed images: *//p')
  refused=$(printf '%s\n' "$summary" | sed -n 's/^Number of error images: *//p')
fi
total=$((listed + not_listed))
echo "Photos: $total, enhanced $enhanced, not enhanced $((refused + not_listed))" \
  "($refused refused by the enhancer, $not_listed not given to it)"
if [ $((refused + not_listed)) -gt 0 ]; then exit 6; fi
exit 0
