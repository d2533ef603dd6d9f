#!/usr/bin/env bash
# Installs what Lumvex needs, builds it and starts it: ./lumvex.sh [folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" --target lumvex
# Without a desktop (a build machine, a container) the build is the result;
# --help and --version answer in the terminal, and a platform chosen by
# QT_QPA_PLATFORM needs no display either.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  case "${1:-}" in
    -h|--help|-v|--version) ;;
    *)
      echo "lumvex.sh: built ${BUILD_DIR:-build}/lumvex; no display (DISPLAY or WAYLAND_DISPLAY) to start it on"
      exit 0
      ;;
  esac
fi
exec "$here/${BUILD_DIR:-build}/lumvex" "$@"
