#!/usr/bin/env bash
# A distribution's install of the build already made (nothing is configured
# or compiled again): a staged install (DESTDIR) under /usr, which must write
# exactly the files its manifest lists; the installed desktop entry, AppStream
# metainfo and manual page must pass their tools' checks, and the installed
# binary must answer. The metainfo names the licence; the binary is hardened
# (full RELRO, stack protector, fortified calls) and declares libmpv, which
# it opens itself, in its ELF dlopen note.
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

for f in usr/bin/lumvex usr/libexec/lumvex/lumvex-library-trial usr/libexec/lumvex/lumvex-graphics-trial usr/share/icons/hicolor/256x256/apps/lumvex.png usr/share/applications/lumvex.desktop \
         usr/share/metainfo/com.corvan.lumvex.metainfo.xml usr/share/man/man1/lumvex.1; do
  [ -e "$root/$f" ] || fail "$f was not installed"
done
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
out="$(desktop-file-validate "$root/usr/share/applications/lumvex.desktop" 2>&1)" || fail "$out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
metainfo="$root/usr/share/metainfo/com.corvan.lumvex.metainfo.xml"
out="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || fail "$out"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no project licence"
grep -q '<metadata_license>[^<]' "$metainfo" || fail "the metainfo names no metadata licence"
[ -s "$here/COPYING" ] && grep -q 'GNU GENERAL PUBLIC LICENSE' "$here/COPYING" || fail "COPYING holds no licence"
# A distribution's copyright file names the holder.
grep -q '^Copyright (C) [0-9]\{4\} the Lumvex authors' "$here/COPYRIGHT" || fail "COPYRIGHT names no copyright holder"
[ -s "$here/AUTHORS" ] || fail "AUTHORS is missing"
# A release tarball has no history: AUTHORS itself names the holders.
grep -Eq '^ +[^ ].*<[^>]+@[^>]+>$' "$here/AUTHORS" || fail "AUTHORS names nobody"
version="$("$root/usr/bin/lumvex" --version 2>/dev/null | grep -Eo '[0-9]+\.[0-9]+\.[0-9]+' | head -n 1)"
grep -Eq "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" "$metainfo" \
  || fail "the metainfo has no release entry for $version"
out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/lumvex.1" 2>&1 >/dev/null)" || fail "$out"
[ -z "$out" ] || fail "man: $out"
"$root/usr/bin/lumvex" --version >/dev/null || fail "the installed binary does not start"
# The video library's trial program answers where Lumvex looks for it, on
# the descriptor it is given (its standard output is the libraries').
trial="$root/usr/libexec/lumvex/lumvex-library-trial"
answer="$(python3 - "$trial" <<'PY'
import socket, subprocess, sys
ours, theirs = socket.socketpair()
child = subprocess.Popen([sys.argv[1], "--mpv-probe", str(theirs.fileno())], pass_fds=(theirs.fileno(),),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
theirs.close()
ours.sendall(b"libc.so.6\n")
ours.shutdown(socket.SHUT_WR)
print(ours.makefile("rb").read().decode().strip())
sys.exit(child.wait())
PY
)" || fail "the library trial program ended with an error"
[ "$answer" = opened ] || fail "the library trial program does not answer: $answer"

bin="$root/usr/bin/lumvex"
for tool in readelf nm objcopy python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (binutils, python3)"
done
hardening=""
if grep -qs '^LUMVEX_HARDENING:BOOL=ON' "$build/CMakeCache.txt"; then
  grep -Eq '\(FLAGS\).*\bNOW\b|\(FLAGS_1\).*\bNOW\b|\(BIND_NOW\)' <<<"$(readelf -d "$bin")" \
    || fail "the binary binds lazily (no -z now)"
  grep -q 'GNU_RELRO' <<<"$(readelf -lW "$bin")" || fail "the binary has no RELRO segment"
  symbols="$(nm -D --undefined-only "$bin")"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "the binary calls no stack protector"
  fortified="$(grep -Ec ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || true)"
  [ "$fortified" -gt 0 ] || fail "the binary calls no fortified function (_FORTIFY_SOURCE)"
  hardening="; full RELRO, stack protector, $fortified fortified calls"
fi
# The dlopen note: readelf names it; its payload is JSON. (Whole outputs
# are read: a grep that stops early would fail the pipe.)
grep -q 'FDO .*0x407c0c0a' <<<"$(readelf -n "$bin")" || fail "the binary has no ELF dlopen note"
soname="$(sed -n 's/^#define LUMVEX_MPV_SONAME "\(.*\)"$/\1/p' "$build/generated/MpvLibraryConfig.h")"
[ -n "$soname" ] || fail "the build names no libmpv soname"
objcopy --dump-section .note.dlopen="$stage/note" "$bin" "$stage/bin.copy" || fail "cannot read the dlopen note"
python3 - "$stage/note" "$soname" <<'PY' || fail "the dlopen note does not name $soname"
import json, struct, sys
data = open(sys.argv[1], "rb").read()
names = []
while len(data) >= 12:
    namesz, descsz, kind = struct.unpack_from("<III", data)
    start = 12 + (namesz + 3) // 4 * 4
    if data[12:12 + namesz].rstrip(b"\0") == b"FDO" and kind == 0x407c0c0a:
        for feature in json.loads(data[start:start + descsz].rstrip(b"\0")):
            names += feature["soname"]
    data = data[start + (descsz + 3) // 4 * 4:]
sys.exit(0 if sys.argv[2] in names else 1)
PY
echo "check-install: $(echo "$listed" | wc -l) files installed, as the manifest lists; entry, metainfo and manual page pass; licence GPL-3.0-or-later; dlopen note names $soname$hardening"
