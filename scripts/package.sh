#!/usr/bin/env bash
# Builds the Debian package from a release build of its own (build/package, with Debian's
# hardening flags from dpkg-buildflags): build/package/clipharbor_<version>_amd64.deb.
# Installs what the build and the packaging tools need first (scripts/packages.txt and
# scripts/package-packages.txt). CLIPHARBOR_BUILD_JOBS limits the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/setup.sh scripts/package-packages.txt

build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake --preset release -B "$build" -DCLIPHARBOR_PACKAGE=ON \
  -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
cmake --build "$build" ${CLIPHARBOR_BUILD_JOBS:+-j "$CLIPHARBOR_BUILD_JOBS"}
appstreamcli validate --no-net --pedantic "$build/packaging/com.larkspan.clipharbor.metainfo.xml"
(cd "$build" && cpack -G DEB)
version=$(sed -n 's/^project(ClipHarbor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/clipharbor_${version}_amd64.deb
test -f "$deb"
echo "package: $deb ($(du -h "$deb" | cut -f1))"
