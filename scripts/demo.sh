#!/usr/bin/env bash
# Builds the module and the stand-in host and runs the host on demo items: it loads Glanceway.aex,
# drives its hooks with a dark and then a light host colour scheme, unloads it and reports.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${GLANCEWAY_DEMO_BUILD_DIR:-build-demo}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLANCEWAY_TESTS=OFF -DGLANCEWAY_BENCH=OFF
cmake --build "$build_dir" -j"$(nproc)" --target Glanceway glanceway-host

out_dir="$PWD/out/demo"
mkdir -p "$out_dir"
bash scripts/with-display.sh "$build_dir/glanceway-host" \
    --module "$PWD/$build_dir/Glanceway.aex" \
    --data "$out_dir/preferences.txt" \
    --ticks 90 --scheme dark --switch-scheme-at 45
echo "Host preferences (the stored settings) are in $out_dir/preferences.txt"
