#!/usr/bin/env bash
# Opening and walking a 20,000-entry archive: zipx list against `unzip -l -qq` and `zipinfo -1` on
# the same file, in one run.
#   bench/zip/list-bench.sh [BUILD_DIR]   (default: build; zipx must be built there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
zipx=$build/bin/zipx
[ -x "$zipx" ] || { echo "zipx not built in $build (cmake --build $build --target zipx)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/20000.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(20000):
        z.writestr(f"book-{i // 500:02d}/pages/page-{i:05d}.jpg", f"page {i}\n" * 4)
PY
"$zipx" list "$work/20000.zip" | wc -l | xargs echo "entries listed by zipx:"

hyperfine -N --warmup 5 --min-runs 30 --style basic \
  -n "zipx list" "$zipx list $work/20000.zip" \
  -n "unzip -l -qq" "unzip -l -qq $work/20000.zip" \
  -n "zipinfo -1" "zipinfo -1 $work/20000.zip"
