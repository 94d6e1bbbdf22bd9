#!/usr/bin/env bash
# Fails when a C or C++ source of the tree differs from the committed
# .clang-format; prints the files that differ. Run with --fix to rewrite them.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi

mapfile -t files < <(find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
  -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sort)

if [ ${#files[@]} -eq 0 ]; then exit 0; fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! clang-format "${mode[@]}" "${files[@]}" 2>"$out"; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$out" | cut -d: -f1 | sort -u |
    sed 's/^/check-format: differs from .clang-format: /' >&2
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
