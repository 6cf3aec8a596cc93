#!/usr/bin/env bash
# Sets up, checks the sources' formatting, builds with the sanitizers and runs every test
# headless, ending with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
cmake --preset test
cmake --build --preset test
export QT_QPA_PLATFORM=offscreen
ctest --preset test
