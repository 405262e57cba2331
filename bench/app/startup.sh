#!/usr/bin/env bash
# Time from process start to the library window's first paint, with an empty data folder each run,
# side by side with a bare Qt main window program. Goal: Quarvel at most 1.5x the bare program.
#   build/bench/startup.sh [RUNS]        (after building the tree)
# Or the time a quit takes, from the Quit menu item triggered on a window idle for a few seconds to
# the process's exit: Quarvel on a new data folder (its first run, the welcome book imported) and on
# one a run has left, beside a bare Qt main window quitting the same way. Goal: every Quarvel quit
# under 200 ms.
#   build/bench/startup.sh quit [RUNS]
# The programs take turns run by run, so a change in the machine's load hits all of them alike.
# Offscreen unless QT_QPA_PLATFORM says otherwise (xcb under xvfb-run for a real display).
set -euo pipefail
bin="$(cd "$(dirname "$0")/.." && pwd)/bin"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" XDG_RUNTIME_DIR="$home"
mode=paint
if [[ "${1:-}" == quit ]]; then
    mode=quit
    shift
fi
python3 - "$bin/startup_probe" "$home" "$mode" "${1:-}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
probe, home, mode, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]

def first_paint(runs):
    data = os.path.join(home, ".Quarvel")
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

# Milliseconds from the probe's quit to its exit, both read on the monotonic clock, with its home
# folder (and so its data folder) in the given place.
def quit_time(kind, where):
    os.makedirs(where, exist_ok=True)
    env = dict(os.environ, HOME=where, XDG_RUNTIME_DIR=where)
    child = subprocess.run([probe, kind], check=True, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    ended = time.monotonic_ns()
    line = next(l for l in child.stdout.splitlines() if l.startswith(b"quit-at="))
    return (ended - int(line.split(b"=")[1])) / 1e6

def quitting(runs):
    fresh, kept = os.path.join(home, "fresh"), os.path.join(home, "kept")
    kinds = {"bare Qt window": ("bare-quit", home), "Quarvel, new data folder": ("quit", fresh),
             "Quarvel, data folder kept": ("quit", kept)}
    quit_time("quit", kept)  # makes the kept data folder and warms the caches
    times = {name: [] for name in kinds}
    for _ in range(runs):
        for name, (kind, where) in kinds.items():
            if where == fresh:
                shutil.rmtree(fresh, ignore_errors=True)
            times[name].append(quit_time(kind, where))
    print(f"quit of a window idle for 3 s, {runs} runs, ms from the Quit item to the process's exit:")
    for name, t in times.items():
        print(f"  {name:26} min {min(t):6.1f}  median {statistics.median(t):6.1f}  max {max(t):6.1f}  |"
              + " ".join(f"{x:.0f}" for x in t))
    quarvel = [x for name, t in times.items() if name.startswith("Quarvel") for x in t]
    print(f"Quarvel quits under 200 ms: {sum(x < 200 for x in quarvel)} of {len(quarvel)} (goal: all)")

if mode == "quit":
    quitting(int(runs or 20))
else:
    first_paint(int(runs or 60))
PY
