#!/usr/bin/env bash
# Installs what Lumvex needs, builds everything and runs all tests.
# LUMVEX_BESIDE_TESTS names a command to run beside the tests (CI's per-file
# check: the tests spend much of their time waiting for events); its failure
# fails the run too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
# The tests are built whatever an earlier package build chose.
if grep -qs '^BUILD_TESTING:BOOL=OFF' "$here/${BUILD_DIR:-build}/CMakeCache.txt"; then
  "$here/scripts/build.sh" -DBUILD_TESTING=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=OFF
else
  "$here/scripts/build.sh"
fi
"$here/scripts/check-install.sh"
cd "$here/${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
beside=""
if [ -n "${LUMVEX_BESIDE_TESTS:-}" ]; then
  (cd "$here" && exec bash -c "$LUMVEX_BESIDE_TESTS") &
  beside=$!
fi
status=0
# One run, one verdict: a test waits for its event, not for a time.
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
if [ -n "$beside" ]; then
  wait "$beside" || { echo "test.sh: $LUMVEX_BESIDE_TESTS failed" >&2; status=1; }
fi
exit "$status"
