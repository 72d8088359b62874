#!/usr/bin/env bash
# Builds the module and the stand-in host, writes the demo project into out/demo and runs the
# host's demo script on it under an X display (a private Xvfb when there is none): the host opens
# the Glanceway panel from its Window menu, selects each demo item in turn (a composition, a still
# with transparency, an image sequence, a movie, a sound), works the panel's flyout menu and its
# colour picker, switches to the light interface colours, writes a PNG snapshot of the panel at
# each step, and unloads the module. The snapshots it wrote are listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir="${GLANCEWAY_DEMO_BUILD_DIR:-build-demo}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLANCEWAY_TESTS=OFF -DGLANCEWAY_BENCH=OFF
cmake --build "$build_dir" -j"$(nproc)" --target Glanceway glanceway-host

# A fresh demo each time: project, media, stored settings and snapshots.
out_dir="$PWD/out/demo"
rm -rf "$out_dir"
mkdir -p "$out_dir"
bash scripts/with-display.sh "$build_dir/glanceway-host" \
    --module "$PWD/$build_dir/Glanceway.aex" \
    --write-demo "$out_dir" \
    --data "$out_dir/preferences.txt" \
    --script "$out_dir/demo-script.txt" \
    --out "$out_dir/snapshots"

echo
echo "Snapshots of the panel written by the demo:"
ls -1 "$out_dir"/snapshots/*.png
echo "The settings the module stored are in $out_dir/preferences.txt."
echo "To work the host yourself (with a display):"
echo "  $build_dir/glanceway-host --module $PWD/$build_dir/Glanceway.aex --project $out_dir/project.json --open-panels"
