#!/usr/bin/env bash
# Installs what Lumvex needs, builds everything and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
"$here/scripts/check-install.sh"
cd "$here/${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# One run, one verdict: a test waits for its event, not for a time.
ctest --output-on-failure -j "$(nproc)" "$@"
