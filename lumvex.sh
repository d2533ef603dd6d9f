#!/usr/bin/env bash
# Installs what Lumvex needs, builds it and starts it: ./lumvex.sh [folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" --target lumvex
exec "$here/${BUILD_DIR:-build}/lumvex" "$@"
