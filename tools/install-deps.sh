#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and running Quarvel need.
# Idempotent: when everything is already there it asks apt nothing.
set -euo pipefail

packages=(
  # build and tests
  cmake ninja-build g++ pkg-config libgtest-dev qt6-base-dev qt6-base-dev-tools qt6-base-private-dev
  libqt6sql6-sqlite libgl-dev zlib1g-dev libsqlite3-dev fontconfig fonts-dejavu-core
  python3
  # a user database of a test's own (the user and group lookups of a child run), and ACLs set by
  # the system's own tool
  libnss-wrapper acl
  # the external tools the Linux build calls
  unzip unrar-free ghostscript poppler-utils imagemagick gconf2
  # fixtures and benchmark references
  zip libarchive-tools hyperfine
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # a real display for running the program by hand
  xvfb xauth x11-apps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
