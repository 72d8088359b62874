#!/bin/sh
# The movies of the Windows video tests, made with Debian's ffmpeg into the folder given (made
# atomically, so that test processes running in parallel never see half of it; made again when
# this script changes):
#   frames.avi   uncompressed RGB, 320 x 240, 25 fps, 2 s; frame n gray 16 + 4 n below a red band
#                of 40 rows at its top (no codec needed)
#   frames.tdv   the same frames as top-down 32-bit pictures behind a one-line header, the movie
#                format of the tests' own DirectShow source filter (TopDownMovieSource.h)
#   pattern.mp4  H.264 test pattern, 320 x 240, 25 fps, 2 s (decoded through GStreamer)
#   notes.mp4    text, not a movie; empty.mp4: no bytes
set -eu
out="$1"
version="$(sha256sum "$0" | cut -c1-16)"
[ "$(cat "$out/.complete" 2>/dev/null)" = "$version" ] && exit 0

mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d "$out.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -y -v error -nostdin "$@"; }

frames="format=rgb24,geq=r='if(lt(Y,40),255,16+N*4)':g='if(lt(Y,40),0,16+N*4)':b='if(lt(Y,40),0,16+N*4)'"
ff -f lavfi -i color=c=black:size=320x240:rate=25:duration=2 -vf "$frames" -c:v rawvideo -pix_fmt bgr24 "$tmp/frames.avi"
{
    printf 'TOPDOWN-BGRA 320 240 25\n'
    ff -f lavfi -i color=c=black:size=320x240:rate=25:duration=2 -vf "$frames" -f rawvideo -pix_fmt bgra -
} > "$tmp/frames.tdv"
ff -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p -g 25 "$tmp/pattern.mp4"
echo "These are notes about a movie, not a movie." > "$tmp/notes.mp4"
: > "$tmp/empty.mp4"
echo "$version" > "$tmp/.complete"

if ! mv -T "$tmp" "$out" 2>/dev/null; then
    [ "$(cat "$out/.complete" 2>/dev/null)" = "$version" ] && exit 0
    rm -rf "$out"
    mv -T "$tmp" "$out"
fi
trap - EXIT
