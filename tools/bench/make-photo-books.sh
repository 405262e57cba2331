#!/usr/bin/env bash
# Two comic books of the same photographic pages for the benchmarks: DIR/stored.cbz (zip -0) and
# DIR/deflated.cbz (zip -6, whose members really are deflate streams to inflate), the pages at the
# archive's root in name order.
#   tools/bench/make-photo-books.sh DIR COUNT [WIDTH HEIGHT]      (default 1600 x 2400)
# 200 pages of 1600 x 2400 make books of about 100 MB.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 4 ] || { echo "usage: $0 DIR COUNT [WIDTH HEIGHT]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
pages=$(mktemp -d "$dir/pages.XXXXXX")
trap 'rm -rf "$pages"' EXIT
"$here/make-photo-pages.sh" "$pages" "${@:2}"
out=$(cd "$dir" && pwd)
rm -f "$out/stored.cbz" "$out/deflated.cbz"
(cd "$pages" && zip -q -0 "$out/stored.cbz" page-*.jpg && zip -q -6 "$out/deflated.cbz" page-*.jpg)
