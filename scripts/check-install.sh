#!/usr/bin/env bash
# The README's install as a new user runs it, on a build folder of its own:
# ./lumvex.sh (here with --version, which prints and exits without a display),
# then cmake --install into a temporary prefix; the installed desktop entry
# must validate. The compiler cache makes the second build folder cheap.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
dir="build-install-check"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix" "$here/$dir"' EXIT
rm -rf "$dir"
BUILD_DIR="$dir" ./lumvex.sh --version
cmake --install "$dir" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/lumvex.desktop"
for f in bin/lumvex share/icons/hicolor/256x256/apps/lumvex.png share/applications/lumvex.desktop; do
  [ -e "$prefix/$f" ] || { echo "check-install: $f was not installed" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$entry" 2>&1)" || { echo "$out" >&2; exit 1; }
  [ -z "$out" ] || { echo "desktop-file-validate: $out" >&2; exit 1; }
else
  echo "check-install: desktop-file-validate is missing" >&2
  exit 1
fi
echo "check-install: the README's install works"
