#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build and test dependencies this Debian 12 machine lacks:
# the Linux build's, and the Windows build's (MinGW-w64 cross compiler, the Windows headers, zlib
# for Windows, the tools that build the other libraries for Windows from Debian's source packages,
# Wine, the GStreamer plug-ins through which Wine decodes movies and Windows Media sound, and the
# PulseAudio daemon that gives Wine a sound device in the tests). It also gives apt a deb-src
# entry for the Debian archive the machine already uses, which scripts/windows-deps.sh needs for
# `apt-get source`.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git python3
    juce-modules-source
    libasound2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxtst-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg sox
    libgtest-dev libgmock-dev libbenchmark-dev googletest
    xvfb xauth x11-apps fonts-dejavu-core
    # The https tests: OpenSSL servers and certificates made at test time.
    libssl-dev openssl python3-cryptography
    # The settings tests also run under a decimal-comma locale (generated below).
    locales
    # The Windows build and its tests.
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-tools
    libz-mingw-w64-dev nasm dpkg-dev python3-pefile
    wine wine64
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    # WMA: GStreamer's ASF demultiplexer.
    gstreamer1.0-plugins-ugly
    # A sound server with a null sink for Wine's winepulse.drv (tests/windows/with-sound-server.sh).
    pulseaudio
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source packages come from the same archive as the binary ones: every deb entry gets a deb-src twin.
needs_update=false
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    echo "Adding deb-src entries for the Debian archive in use"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && grep -q '^Types:.*\bdeb\b' "$f" && grep -q '^URIs:.*debian' "$f" || continue
        sed -e 's/^Types:.*$/Types: deb-src/' "$f" | $SUDO tee "/etc/apt/sources.list.d/glanceway-src-$(basename "$f")" >/dev/null
    done
    if [ -e /etc/apt/sources.list ] && grep -qE '^deb\s' /etc/apt/sources.list; then
        grep -E '^deb\s' /etc/apt/sources.list | sed -e 's/^deb\s/deb-src /' \
            | $SUDO tee /etc/apt/sources.list.d/glanceway-src.list >/dev/null
    fi
    needs_update=true
fi

if [ ${#missing[@]} -gt 0 ] || $needs_update; then
    $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The settings tests also run under a decimal-comma locale (de_DE.UTF-8), which a fresh Debian
# machine has not generated.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
