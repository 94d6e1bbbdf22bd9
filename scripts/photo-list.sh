# Sourced by the enhancement and benchmark scripts: finds the photos to work
# on. collect_photos BUILD_DIR [PHOTO|FOLDER ...] fills the array `photos`
# with absolute, normalised paths: the files given, the images directly inside the
# folders given; with nothing given, the shared test photos when present,
# else the generated sample photo of BUILD_DIR. A name given that exists
# but is neither a file nor a folder (a FIFO, a device, a socket) is no
# photo: it goes with its kind into the arrays `not_photos` and
# `not_photo_kinds`, and is never opened. A name that does not exist ends
# the collection with an error.

# Extensions the library decodes (JPEG, PNG, TIFF, WebP, camera raw).
photo_extensions=(jpg jpeg jpe png tif tiff webp
  bay bmq cr2 crw cs1 dc2 dcr dng erf fff hdr k25 kdc mdc mos mrw nef orf pef pxn raf raw
  rdc sr2 srf x3f arw 3fr cine ia kc2 mef nrw qtk rw2 sti rwl)

is_photo_name() {
  local ext=${1##*.}
  [ "$ext" != "$1" ] || return 1
  ext=${ext,,}
  local e
  for e in "${photo_extensions[@]}"; do [ "$e" = "$ext" ] && return 0; done
  return 1
}

# What a name that is neither a file nor a folder is.
file_kind() {
  if [ -p "$1" ]; then echo "a FIFO (named pipe)"
  elif [ -c "$1" ]; then echo "a character device"
  elif [ -b "$1" ]; then echo "a block device"
  elif [ -S "$1" ]; then echo "a socket"
  else echo "not a regular file"
  fi
}

collect_photos() {
  local build_dir=$1
  shift
  photos=()
  not_photos=()
  not_photo_kinds=()
  local arg f
  for arg in "$@"; do
    case "$arg" in /*) ;; *) arg="$caller_dir/$arg" ;; esac
    # Reported without "." and ".." steps (links are not resolved).
    arg=$(realpath -m -s -- "$arg")
    if [ -d "$arg" ]; then
      while IFS= read -r -d '' f; do
        if is_photo_name "$f"; then photos+=("$f"); fi
      done < <(find "$arg" -maxdepth 1 -type f -print0 | sort -z)
    elif [ -f "$arg" ]; then
      photos+=("$arg")
    elif [ -e "$arg" ]; then
      not_photos+=("$arg")
      not_photo_kinds+=("$(file_kind "$arg")")
    else
      echo "$(basename "$0"): no such photo or folder: $arg" >&2
      return 1
    fi
  done
  if [ $# -eq 0 ]; then
    local shared=${ZIRIDA_SHARED_DIR:-$PWD/../shared}
    if [ -d "$shared/testdata/photos" ]; then
      collect_photos "$build_dir" "$(cd "$shared/testdata/photos" && pwd)"
    else
      echo "$(basename "$0"): no shared photos in $shared/testdata/photos; enhancing the generated sample" >&2
      photos=("$build_dir/sample/dull-colour-cast-scene.png")
    fi
  fi
}
