#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test under
# them: each test case in a process of its own (CTest, on an X display of its own when there is
# none), then every test program once whole and once shuffled, each on a fresh X server; then the
# Windows part: the Windows module and its test programs, run under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${GLANCEWAY_TEST_BUILD_DIR:-build-test}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLANCEWAY_SANITIZE=ON
cmake --build "$build_dir" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_odr_violation=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
status=0
bash scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 300 || status=1
python3 scripts/run-test-programs.py "$build_dir" || status=1

GLANCEWAY_LINUX_MODULE="$build_dir/Glanceway.aex" GLANCEWAY_LINUX_HOST="$build_dir/glanceway-host" \
    bash scripts/test-windows.sh || status=1
exit $status
