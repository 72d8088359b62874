#!/usr/bin/env bash
# The Windows part of the tests: cross-builds the Windows module and its test programs, then runs
# them, the test programs under Wine (each build folder has a Wine prefix of its own), on an X
# display of its own when there is none. GLANCEWAY_LINUX_MODULE may name a Linux Glanceway.aex
# whose registration resource the Windows module's must match, and GLANCEWAY_LINUX_HOST the Linux
# glanceway-host beside it: the Windows host's settings file, fault reports, footage and demo
# snapshots are then compared with theirs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${GLANCEWAY_WINDOWS_TEST_BUILD_DIR:-build-test-windows}"
linux_module="${GLANCEWAY_LINUX_MODULE:-}"
[ -z "$linux_module" ] || linux_module="$(realpath "$linux_module")"
linux_host="${GLANCEWAY_LINUX_HOST:-}"
[ -z "$linux_host" ] || linux_host="$(realpath "$linux_host")"
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLANCEWAY_LINUX_MODULE="$linux_module" -DGLANCEWAY_LINUX_HOST="$linux_host"
cmake --build "$build_dir" -j"${GLANCEWAY_JOBS:-$(nproc)}"

bash scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure -j"${GLANCEWAY_JOBS:-$(nproc)}" --timeout 300
