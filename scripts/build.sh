#!/usr/bin/env bash
# Configures and builds Lumvex into ./build (Ninja, ccache when present).
# scripts/build.sh [-DNAME=VALUE…] [cmake --build options…]: settings given
# first configure the build folder again with them.
set -euo pipefail
cd "$(dirname "$0")/.."
# Precompiled headers and ccache get along only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Paths inside the tree hash as relative ones, so clones and worktrees share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
BUILD_DIR="${BUILD_DIR:-build}"
settings=()
while [ $# -gt 0 ] && [[ "$1" == -D* ]]; do
  settings+=("$1")
  shift
done
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ${#settings[@]} -gt 0 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "${settings[@]}"
fi
cmake --build "$BUILD_DIR" "$@"
