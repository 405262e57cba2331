#!/usr/bin/env bash
# Writing archives, in one run: adding a 200-file, about 100 MB folder of photographic JPEG pages
# with `zipx add` against `zip -q -r -6` and `bsdtar -a -cf`; then compacting an archive whose
# directory no longer lists half its members with `zipx compact` against `zip -d` removing the same
# members. Times and archive sizes side by side, with each one's ratio to zip's.
#   bench/zip/write-bench.sh [BUILD_DIR]   (default: build; zipx must be built there)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
zipx=$build/bin/zipx
[ -x "$zipx" ] || { echo "zipx not built in $build (cmake --build $build --target zipx)" >&2; exit 1; }
for tool in hyperfine zip bsdtar python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$here/../../tools/bench/make-photo-pages.sh" pages 200
du -sb pages | awk '{ printf "pages: 200 files, %.1f MB\n", $1 / 1e6 }'

size() { stat -c %s "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

echo "== adding the folder"
hyperfine -N --warmup 1 --runs 7 --style basic --prepare "rm -f $work/out.zip" \
  -n "zipx add" "$zipx add $work/out.zip pages" \
  -n "zip -q -r -6" "zip -q -r -6 $work/out.zip pages" \
  -n "bsdtar -a -cf" "bsdtar -a -cf $work/out.zip pages"
"$zipx" add ours.zip pages
zip -q -r -6 zip.zip pages
bsdtar -a -cf bsd.zip pages
for f in ours zip bsd; do
  echo "$f.zip: $(size $f.zip) bytes, $(ratio "$(size $f.zip)" "$(size zip.zip)") x zip's"
done

echo "== compacting after removing half the members"
# The archive as RemoveEntry of every second member and Close leave it: the directory lists half the
# members, the others' bytes still lie in the file.
python3 - ours.zip removed.zip names.txt <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
end = data.rfind(b"PK\x05\x06")
count, size, offset = struct.unpack_from("<HII", data, end + 10)
records, pos = [], offset
for _ in range(count):
    n, m, k = struct.unpack_from("<HHH", data, pos + 28)
    records.append(data[pos:pos + 46 + n + m + k])
    pos += 46 + n + m + k
kept, removed = records[::2], records[1::2]
directory = b"".join(kept)
tail = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(kept), len(kept), len(directory), offset, 0)
open(sys.argv[2], "wb").write(data[:offset] + directory + tail)
names = [r[46:46 + struct.unpack_from("<H", r, 28)[0]].decode() for r in removed]
open(sys.argv[3], "w").write(" ".join(names))
PY
removed_names=$(cat names.txt)
hyperfine -N --warmup 1 --runs 15 --style basic \
  --prepare "cp $work/removed.zip $work/compact.zip" -n "zipx compact" "$zipx compact $work/compact.zip" \
  --prepare "cp $work/ours.zip $work/delete.zip" -n "zip -d" "zip -q -d $work/delete.zip $removed_names"
cp removed.zip compact.zip && "$zipx" compact compact.zip
cp ours.zip delete.zip && zip -q -d delete.zip $removed_names
echo "compacted: $(size compact.zip) bytes, $(ratio "$(size compact.zip)" "$(size delete.zip)") x zip -d's ($(size delete.zip))"
echo "(zipx puts the changed archive on the disk before renaming it over the old one; zip -d leaves it to the system)"
