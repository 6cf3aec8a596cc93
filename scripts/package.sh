#!/usr/bin/env bash
# Builds the Debian package from a release build: build/release/clipharbor_<version>_amd64.deb.
# Installs what the build and the packaging tools need first (scripts/packages.txt and
# scripts/package-packages.txt). CLIPHARBOR_BUILD_JOBS limits the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/setup.sh scripts/package-packages.txt
cmake --preset release -DCLIPHARBOR_PACKAGE=ON
cmake --build --preset release ${CLIPHARBOR_BUILD_JOBS:+-j "$CLIPHARBOR_BUILD_JOBS"}
appstreamcli validate --no-net --pedantic build/release/packaging/com.larkspan.clipharbor.metainfo.xml
(cd build/release && cpack -G DEB)
version=$(sed -n 's/^project(ClipHarbor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/release/clipharbor_${version}_amd64.deb
test -f "$deb"
echo "package: $deb ($(du -h "$deb" | cut -f1))"
