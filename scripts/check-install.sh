#!/usr/bin/env bash
# A distribution's install of the build already made (nothing is configured
# or compiled again): a staged install (DESTDIR) under /usr, which must write
# exactly the files its manifest lists; the installed desktop entry, AppStream
# metainfo and manual page must pass their tools' checks, and the installed
# binary must answer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/${BUILD_DIR:-build}"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
[ -f "$build/cmake_install.cmake" ] || fail "no build in $build (scripts/build.sh makes it)"
# The package's own environment: no user's applications folder is touched.
env -u XDG_DATA_HOME HOME="$stage/home" DESTDIR="$stage/root" \
  cmake --install "$build" --prefix /usr >/dev/null
root="$stage/root"

# The manifest names the files as installed, without the DESTDIR.
listed="$(sort "$build/install_manifest.txt")"
found="$(cd "$root" && find . -type f -o -type l | sed 's|^\.||' | sort)"
if [ "$listed" != "$found" ]; then
  diff <(echo "$listed") <(echo "$found") >&2 || true
  fail "the installed files differ from the manifest (< listed only, > installed only)"
fi

for f in usr/bin/lumvex usr/share/icons/hicolor/256x256/apps/lumvex.png usr/share/applications/lumvex.desktop \
         usr/share/metainfo/com.corvan.lumvex.metainfo.xml usr/share/man/man1/lumvex.1; do
  [ -e "$root/$f" ] || fail "$f was not installed"
done
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
out="$(desktop-file-validate "$root/usr/share/applications/lumvex.desktop" 2>&1)" || fail "$out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out="$(appstreamcli validate --no-net "$root/usr/share/metainfo/com.corvan.lumvex.metainfo.xml" 2>&1)" || fail "$out"
out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/lumvex.1" 2>&1 >/dev/null)" || fail "$out"
[ -z "$out" ] || fail "man: $out"
"$root/usr/bin/lumvex" --version >/dev/null || fail "the installed binary does not start"
echo "check-install: $(echo "$listed" | wc -l) files installed, as the manifest lists; entry, metainfo and manual page pass"
