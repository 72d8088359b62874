#!/usr/bin/env bash
# Makes the Wine prefix of a build folder's Windows tests ($WINEPREFIX), once, and again when this
# script changes. Test programs started in parallel wait for one another here.
#  - Direct3D through GDI for every program but the video tests: Wine 8's Enhanced Video Renderer
#    ends its process on the first bottom-up picture (all that Wine's own parsers and decoders give
#    it) and when a connected renderer is disconnected; with GDI it cannot make its Direct3D device,
#    so a movie fails to load instead. The video tests and their renderer probe use the OpenGL
#    back-end (Mesa's software GLX on the X server), with which the renderer presents pictures.
#  - No crash dialog: a probe that Wine's renderer ends exits with the exception's code.
#  - Sound through PulseAudio alone (winepulse.drv): the sound tests start a daemon of their own
#    with a null sink (with-sound-server.sh), which plays at the pace of a clock; without one a
#    program has no sound device, as on a machine without sound. ALSA is not tried: its null
#    device would take any amount of sound at once.
#  - Gecko and Mono are not installed (WINEDLLOVERRIDES in the runner): nothing here needs them.
#  - The display's DPI (HKCU\Control Panel\Desktop, LogPixels) is GLANCEWAY_WINE_DPI, 96 (100%) unless
#    given: the tests of display scaling run in a prefix of their own at 144 (150%).
set -euo pipefail
prefix="${WINEPREFIX:?}"
dpi="${GLANCEWAY_WINE_DPI:-96}"
stamp="$prefix/.glanceway-prefix"
version="$(sha256sum "$0" | cut -c1-16) $dpi dpi"

[ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && exit 0

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && exit 0

log="$prefix.log"
{
    wineboot --init
    wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f
    for program in glanceway_windows_video_tests.exe glanceway_windows_evr_probe.exe; do
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Direct3D" /v renderer /t REG_SZ /d gl /f
    done
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d pulse /f
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    wineserver --wait
} >"$log" 2>&1 || { echo "setting up the Wine prefix $prefix failed (see $log)" >&2; exit 1; }
echo "$version" > "$stamp"
