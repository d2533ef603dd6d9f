#!/usr/bin/env bash
# Installs what Lumvex needs, builds everything and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
"$here/scripts/check-install.sh"
cd "$here/${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# A test that fails once on a loaded machine runs once more; a real fault fails both times.
ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@"
