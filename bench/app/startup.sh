#!/usr/bin/env bash
# Time from process start to the library window's first paint, with an empty data folder each run,
# side by side with a bare Qt main window program. Goal: Quarvel at most 1.5x the bare program.
# The programs take turns run by run, so a change in the machine's load hits all of them alike.
#   build/bench/startup.sh [RUNS]   (after building the tree)
set -euo pipefail
bin="$(cd "$(dirname "$0")/.." && pwd)/bin"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$home"
python3 - "$bin/startup_probe" "$home/.Quarvel" "${1:-60}" <<'PY'
import shutil, statistics, subprocess, sys, time
probe, data, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
kinds = ["bare", "bare-text", "quarvel"]
times = {k: [] for k in kinds}
for i in range(runs + 5):
    for kind in kinds:
        shutil.rmtree(data, ignore_errors=True)
        start = time.perf_counter()
        subprocess.run([probe, kind], check=True, stderr=subprocess.DEVNULL)
        if i >= 5:  # the first runs only warm the caches
            times[kind].append(time.perf_counter() - start)
m = {k: statistics.median(v) * 1000 for k, v in times.items()}
print(f"first paint, median of {runs}: bare Qt window {m['bare']:.1f} ms, bare window with one label "
      f"{m['bare-text']:.1f} ms, Quarvel {m['quarvel']:.1f} ms")
print(f"ratio to the bare window {m['quarvel'] / m['bare']:.2f}x (goal <= 1.5x), "
      f"to the bare window with text {m['quarvel'] / m['bare-text']:.2f}x")
PY
