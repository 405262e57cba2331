#!/usr/bin/env bash
# Runs the built test suite once more as a newcomer's machine runs it: each room's test program
# whole, its tests shuffled, and the harness's bookx agreement check, as an ordinary user (run as
# root, it drops to uid 65534 with a HOME of its own), with no LANG or LC_* and only the system's own
# folders on PATH (so Debian's own python3). The seed is printed before any test runs (run as root,
# after a line for each folder it opens to other users), with the command that runs the same orders
# again:
#   tools/run-tests-as-user.sh [SEED]
# Needs the build that tools/run-tests.sh makes in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/build/bin
seed=${1:-$(((RANDOM << 15 | RANDOM) % 99999 + 1))}
programs=(zip controls catalogue identity library reader app harness)

work=$(mktemp -d)
as_user=(env)
restore_modes=()
finish() {
  local entry
  for entry in "${restore_modes[@]}"; do chmod "${entry%%:*}" "${entry#*:}"; done
  rm -rf "$work"
}
trap finish EXIT

if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env)
  chown 65534:65534 "$work"
  # The tests read the sources and the build where they lie: a folder above them that others may
  # not enter (a clone under /root) is opened to them for this run only, and closed again after it,
  # however the run ends, short of a SIGKILL. Opened means searchable (o+x), not
  # readable: for as long as the run takes, every user of the machine can reach what lies below that
  # folder by its name, as far as the modes below let them, though none can list it.
  folder=$top
  while [ "$folder" != / ]; do
    folder=$(dirname "$folder")
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$folder"; then
      restore_modes+=("$(stat -c %a "$folder"):$folder")
      chmod o+x "$folder"
      echo "(opened $folder to other users for this run)"
    fi
  done
fi

echo "== each room's tests shuffled as $("${as_user[@]}" id -un), seed $seed (again: tools/run-tests-as-user.sh $seed)"
# Runs one program as the user in a HOME of its own; its output and exit status go to the work
# folder. The -i after the user's command is env's: the program starts from an empty environment,
# given only HOME and PATH.
run() {
  local name=$1
  shift
  local home=$work/$name
  "${as_user[@]}" mkdir -m 700 "$home"
  local status=0
  "${as_user[@]}" -i HOME="$home" PATH=/usr/bin:/bin "$@" >"$work/$name.log" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

jobs=$(nproc)
for program in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  if [ "$program" = harness ]; then
    run harness bash "$top/tools/harness/bookx-agree.sh" "$bin/bookx" &
  else
    run "$program" "$bin/${program}_tests" --gtest_shuffle --gtest_random_seed="$seed" &
  fi
done
wait

passed=0
failed=0
for program in "${programs[@]}"; do
  log=$work/$program.log
  status=$(cat "$work/$program.status")
  if [ "$status" -eq 0 ]; then
    count=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log")
    passed=$((passed + ${count:-1}))
    echo "$program: ${count:-1} passed"
  else
    count=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:$/\1/p' "$log")
    failed=$((failed + ${count:-1}))
    echo "$program: FAILED (status $status); its output:"
    cat "$log"
  fi
done
echo "shuffled: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
