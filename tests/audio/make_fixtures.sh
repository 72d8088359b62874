#!/bin/sh
# Generates the audio players' test media with sox (and the Windows Media ones with ffmpeg) into the directory given (made atomically, so
# test processes running in parallel never see half of it).
set -eu

out="$1"
version="$(sha256sum "$0" | cut -c1-16)"
[ "$(cat "$out/.complete" 2>/dev/null)" = "$version" ] && exit 0

parent=$(dirname "$out")
mkdir -p "$parent"
tmp=$(mktemp -d "$parent/.audio-media.XXXXXX")
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT

tone() { # file seconds [rate channels]
    sox -D -n -r "${3:-48000}" -c "${4:-2}" -b 16 "$tmp/$1" synth "$2" sine 440 vol 0.5
}

tone tone.wav 1.0
tone tone.aiff 1.0
tone tone.flac 1.0
sox -D -n -r 48000 -c 2 "$tmp/tone.ogg" synth 1.0 sine 440 vol 0.5
tone short.wav 0.3
# What Windows reads through its Windows Media components: the same tone, 2 channels at 48 kHz.
compressed() { # file codec
    ffmpeg -hide_banner -loglevel error -nostdin -f lavfi \
        -i "aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(440*2*PI*t):s=48000:d=1.0" -c:a "$2" -b:a 192k "$tmp/$1"
}
compressed tone.wma wmav2
compressed tone.mp3 libmp3lame
tone blip.wav 0.05
tone level.wav 4.0
tone long.wav 10.0 8000 1
sox -D -n -r 48000 -c 2 -b 16 "$tmp/header-only.wav" trim 0 0

: > "$tmp/empty.wav"
printf 'RIFX this is no sound file at all, just text pretending to be one\n%.0s' $(seq 1 64) > "$tmp/garbage.wav"
cp "$tmp/tone.wav" "$tmp/tone.txt"
mkdir "$tmp/folder.wav"
echo "$version" > "$tmp/.complete"

# rename(2) onto an existing non-empty directory fails, so a second generator running at the same
# time never replaces the media that tests may already be reading.
if ! mv -T "$tmp" "$out" 2>/dev/null; then
    [ "$(cat "$out/.complete" 2>/dev/null)" = "$version" ] && exit 0
    rm -rf "$out"           # left over from an interrupted run
    mv -T "$tmp" "$out"
fi
trap - EXIT
