#!/usr/bin/env bash
# Photographs the library window for the README: builds Quarvel, fills a fresh library in a
# temporary HOME (the welcome book, a few generated books, two collections and a bookmark) and
# takes a picture of the running program's window under a virtual display.
#   tools/library-screenshot.sh [OUT.png]        (default: docs/library-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/library-window.png}")

./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 4 --target Quarvel quarvel_screenshot_library

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=offscreen \
  build/tools/screenshot/quarvel_screenshot_library build/bin/Welcome.cbz

mkdir -p "$(dirname "$out")"
HOME=$home XDG_RUNTIME_DIR=$home OUT=$out xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
  set -euo pipefail
  build/bin/Quarvel &
  quarvel=$!
  for _ in $(seq 100); do
    xwininfo -name Quarvel >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 2 # the grid fills and paints after the window shows
  info=$(xwininfo -name Quarvel)
  value() { echo "$info" | sed -n "s/.*$1: *//p"; }
  geometry="$(value Width)x$(value Height)+$(value "Absolute upper-left X")+$(value "Absolute upper-left Y")"
  import -window root -crop "$geometry" +repage -colors 256 "PNG8:$OUT"
  kill "$quarvel"
  wait "$quarvel" || true
'
echo "wrote $out"
