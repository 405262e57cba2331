#!/usr/bin/env bash
# Photographic JPEG pages for the benchmarks: a few distinct plasma pictures softened and given
# grain (colour clouds with sensor-like noise, which JPEG codes about as well as a scanned page),
# each rolled by a different offset per page so every page is a picture of its own, saved at
# quality 85. 1600 x 2400 pages come out at about 0.5 MB each.
#   tools/bench/make-photo-pages.sh DIR COUNT [WIDTH HEIGHT]      (default 1600 x 2400)
# Writes DIR/page-0001.jpg ... DIR/page-COUNT.jpg; the same arguments make the same pages.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 4 ] || { echo "usage: $0 DIR COUNT [WIDTH HEIGHT]" >&2; exit 2; }
dir=$1 count=$2 width=${3:-1600} height=${4:-2400}
# Another program may answer to `convert` earlier on the search path.
convert -version 2>/dev/null | grep -q ImageMagick || { echo "$0: ImageMagick's convert is missing" >&2; exit 1; }
mkdir -p "$dir"

# Drawing a plasma costs seconds; rolling and encoding one costs a fifth of that. So a few bases
# are drawn side by side, and each writes its share of the pages from its copy in memory.
bases=$(( count < 4 ? count : 4 ))
pids=()
for (( b = 0; b < bases; ++b )); do
  args=()
  for (( i = b + 1; i <= count; i += bases )); do
    args+=( '(' +clone -roll "+$(( i * 389 % width ))+$(( i * 631 % height ))"
            -write "$(printf '%s/page-%04d.jpg' "$dir" "$i")" +delete ')' )
  done
  convert -size "${width}x${height}" -seed $(( b + 1 )) plasma:fractal -blur 0x2 \
    -attenuate 0.25 +noise Gaussian -quality 85 "${args[@]}" null: &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
