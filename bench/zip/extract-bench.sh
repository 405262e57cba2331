#!/usr/bin/env bash
# Extracting a 200-page, about 100 MB comic archive of photographic JPEG pages, stored and deflated:
# zipx extract (the extraction worker) against `bsdtar -xf` and `unzip -o -qq` on the same files, in
# one run; then the library's inflating against a plain zlib loop over the deflated members.
#   bench/zip/extract-bench.sh [BUILD_DIR]   (default: build; zipx and zip_inflate_bench built there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
zipx=$build/bin/zipx
inflate=$build/bin/zip_inflate_bench
for tool in "$zipx" "$inflate"; do
  [ -x "$tool" ] || { echo "$tool not built (cmake --build $build --target zipx zip_inflate_bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../tools/bench/make-photo-books.sh" "$work" 200
ls -l "$work"/*.cbz | awk '{ printf "%s %.1f MB\n", $NF, $5 / 1e6 }'

# Every run starts from an empty destination folder.
out=$work/out
printf '#!/bin/sh\nrm -rf "%s" && mkdir "%s"\n' "$out" "$out" > "$work/fresh.sh"
chmod +x "$work/fresh.sh"
for variant in stored deflated; do
  cbz=$work/$variant.cbz
  echo "== $variant"
  hyperfine -N --warmup 2 --min-runs 10 --style basic --prepare "$work/fresh.sh" \
    -n "zipx extract ($variant)" "$zipx extract $cbz $out" \
    -n "bsdtar -xf ($variant)" "bsdtar -xf $cbz -C $out" \
    -n "unzip -o -qq ($variant)" "unzip -o -qq $cbz -d $out"
done
"$inflate" "$work/deflated.cbz"
