#!/usr/bin/env bash
# Sets up, builds and starts ClipHarbor with the stored (or default) storage location.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release
exec build/release/app/clipharbor "$@"
