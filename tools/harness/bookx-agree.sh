#!/usr/bin/env bash
# bookx-agree.sh BOOKX: on every generated test book, bookx read (the reader's load, first page
# first, the rest unpacked behind it) gives the page files, their order and their bytes that
# bookx pages (the whole-book load) gives, or fails as it fails.
set -euo pipefail
bookx=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/../fixtures/mkfixtures.py" "$scratch/books"

differ=0
for book in "$scratch"/books/*; do
  whole=$("$bookx" pages --sums "$book" 2>/dev/null; echo "exit $?")
  read=$("$bookx" read --sums "$book" 2>/dev/null; echo "exit $?")
  if [ "$whole" != "$read" ]; then
    echo "bookx read and bookx pages differ on $(basename "$book"):"
    diff <(echo "$whole") <(echo "$read") || true
    differ=1
  fi
done
exit $differ
