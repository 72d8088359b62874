#!/usr/bin/env bash
# Builds the installable module for 64-bit Windows: dist/Glanceway.aex, cross-built with MinGW-w64
# (statically linked: nothing else needs to be copied beside it). The libraries it needs are built
# for Windows once, into a cache outside the build folder (scripts/windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${GLANCEWAY_WINDOWS_BUILD_DIR:-build-windows}"
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DGLANCEWAY_TESTS=OFF
cmake --build "$build_dir" -j"${GLANCEWAY_JOBS:-$(nproc)}" --target Glanceway

mkdir -p dist
x86_64-w64-mingw32-strip --strip-debug -o dist/Glanceway.aex "$build_dir/Glanceway.aex"
echo "Built $PWD/dist/Glanceway.aex"
