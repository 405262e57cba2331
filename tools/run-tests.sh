#!/usr/bin/env bash
# Installs what is missing, builds Quarvel and runs the whole test suite. The main test run comes
# last so its summary line closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
jobs=$(nproc)

for step in tools/test-steps/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step"
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
