#!/usr/bin/env bash
# Re-extracts the interface's texts into translations/*.ts, keeping what is
# translated, drafting Traditional Chinese for new texts, and lists what is
# still untranslated. Then: scripts/translations.py check.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/translations.py update "$@"
