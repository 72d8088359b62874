#!/usr/bin/env bash
# Makes the Wine prefix of a build folder's Windows tests ($WINEPREFIX), once, and again when this
# script changes. Test programs started in parallel wait for one another here.
#  - Direct3D through GDI: with the default back-end, the Enhanced Video Renderer ends the process
#    when a graph is run on a bare X server.
#  - Gecko and Mono are not installed (WINEDLLOVERRIDES in the runner): nothing here needs them.
set -euo pipefail
prefix="${WINEPREFIX:?}"
stamp="$prefix/.glanceway-prefix"
version="$(sha256sum "$0" | cut -c1-16)"

[ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && exit 0

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && exit 0

log="$prefix.log"
{
    wineboot --init
    wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f
    wineserver --wait
} >"$log" 2>&1 || { echo "setting up the Wine prefix $prefix failed (see $log)" >&2; exit 1; }
echo "$version" > "$stamp"
