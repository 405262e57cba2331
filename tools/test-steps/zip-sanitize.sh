#!/usr/bin/env bash
# The zip library once more under AddressSanitizer and UndefinedBehaviorSanitizer, then its fuzz
# target built with clang and run for a few seconds on a seed corpus of tool-made archives.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVEL_ZIP_ONLY=ON -DQUARVEL_SANITIZE=ON -DQUARVEL_BENCH=OFF
cmake --build build-asan -j "$jobs" --target zip_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVEL_ZIP_ONLY=ON -DQUARVEL_FUZZ=ON -DQUARVEL_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target zip_fuzz zip_extract_fuzz

seeds=build-fuzz/zip-seeds
rm -rf "$seeds" build-fuzz/zip-seed-work
mkdir -p "$seeds" build-fuzz/zip-seed-work/book/pages
(
  cd build-fuzz/zip-seed-work
  printf 'one' > book/pages/001.jpg
  printf 'two two two two' > book/pages/002.jpg
  zip -qr "../zip-seeds/infozip.zip" book
  zip -qrX0 "../zip-seeds/infozip-stored.zip" book
  bsdtar -a -cf "../zip-seeds/bsdtar.zip" book
)
python3 tools/fixtures/mkfixtures.py --zip "$seeds"
UBSAN_OPTIONS=halt_on_error=1 build-fuzz/bin/zip_fuzz -max_total_time=15 -max_len=8192 \
  -print_final_stats=1 "$seeds"
UBSAN_OPTIONS=halt_on_error=1 build-fuzz/bin/zip_extract_fuzz -max_total_time=15 -max_len=8192 \
  -print_final_stats=1 "$seeds"
