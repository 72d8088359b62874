#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build and test dependencies this Debian 12 machine lacks.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git python3
    juce-modules-source
    libasound2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxtst-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg sox
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-apps fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The settings tests also run under a decimal-comma locale (de_DE.UTF-8), which a fresh Debian
# machine has not generated.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
    run_as_root=""
    [ "$(id -u)" -eq 0 ] || run_as_root="sudo"
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
        $run_as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $run_as_root apt-get install -y -qq --no-install-recommends locales
    fi
    echo "Generating the de_DE.UTF-8 locale"
    $run_as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
