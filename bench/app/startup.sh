#!/usr/bin/env bash
# Time from process start to the library window's first paint, with an empty data folder each run,
# side by side with a bare Qt main window program. Goal: Quarvel at most 1.5x the bare program.
#   build/bench/startup.sh   (after building the tree)
set -euo pipefail
bin="$(cd "$(dirname "$0")/.." && pwd)/bin"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$home"
hyperfine -N --warmup 3 --runs 30 --export-json "$home/times.json" \
  --prepare "rm -rf $home/.Quarvel" \
  "$bin/startup_probe bare" "$bin/startup_probe bare-text" "$bin/startup_probe quarvel"
python3 - "$home/times.json" <<'PY'
import json, sys
r = {x["command"].split()[-1]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"first paint: bare Qt window {r['bare']*1000:.1f} ms, bare window with one label "
      f"{r['bare-text']*1000:.1f} ms, Quarvel {r['quarvel']*1000:.1f} ms")
print(f"ratio to the bare window {r['quarvel']/r['bare']:.2f}x (goal <= 1.5x), "
      f"to the bare window with text {r['quarvel']/r['bare-text']:.2f}x")
PY
