#!/usr/bin/env bash
# Extracting a 200-page, about 100 MB comic archive of JPEG-like pages, stored and deflated:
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
python3 - "$work" <<'PY'
import os, random, sys, zipfile
random.seed(7)
work = sys.argv[1]
# A page: a short repetitive header (markers, tables) and about 500 KB of entropy-coded bytes.
pages = []
for i in range(200):
    header = bytes([0xFF, 0xD8, 0xFF, 0xE0]) + b"JFIF\0" + bytes(range(64)) * 20
    pages.append(header + random.randbytes(500_000 + random.randrange(20_000)))
for name, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(os.path.join(work, f"{name}.cbz"), "w", method) as z:
        for i, page in enumerate(pages):
            z.writestr(f"book/page-{i:03d}.jpg", page)
PY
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
