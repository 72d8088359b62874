#!/usr/bin/env bash
# Builds the libraries the Windows build needs and Debian ships no Windows package of: libpng,
# libjpeg-turbo, FLAC, Ogg and Vorbis from Debian's source packages (`apt-get source`, with
# Debian's patches), Google Benchmark likewise, and GoogleTest from Debian's sources in
# /usr/src/googletest; all static, for 64-bit Windows, with the project's MinGW toolchain file.
# zlib comes from libz-mingw-w64-dev.
#
# The result is installed into a cache folder outside any build tree and reused by every later
# run; its name is keyed by this script, the toolchain file and the compiler, so a change to any of
# them builds afresh. The folder is printed as the last line of the output (the rest goes to
# stderr). Cache root: $GLANCEWAY_WINDOWS_DEPS_CACHE, else ~/.cache/glanceway/windows-deps.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache_root="${GLANCEWAY_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/glanceway/windows-deps}"
jobs="${GLANCEWAY_JOBS:-$(nproc)}"
triple=x86_64-w64-mingw32
sysroot=/usr/$triple

key="$( { cat "$0" "$toolchain"; "$triple-g++-posix" --version; dpkg-query -W -f='${Version}\n' \
          mingw-w64-x86-64-dev libz-mingw-w64-dev googletest; } | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"

if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

log() { echo "windows-deps: $*" >&2; }

mkdir -p "$cache_root"
work="$(mktemp -d "$cache_root/work.XXXXXX")"
staging="$work/prefix"
trap 'rm -rf "$work"' EXIT
buildlog="$work/build.log"
started=$SECONDS

fail() {
    log "failed: $*; the end of the build log:"
    tail -n 40 "$buildlog" >&2 || true
    exit 1
}

# apt-get source of one package into the work folder; echoes the unpacked folder. The newest
# version is tried first; should the archive no longer serve it, the release's own version.
fetch_source() {
    local package="$1" codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    (
        cd "$work/src"
        apt-get source -qq "$package" >>"$buildlog" 2>&1 \
            || apt-get source -qq "$package/$codename" >>"$buildlog" 2>&1
    ) || fail "apt-get source $package (is there a deb-src entry? run: bash scripts/install-deps.sh)"
    find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
}

# Configures, builds and installs one CMake project into the staging prefix.
build_cmake() {
    local name="$1" source="$2"
    shift 2
    log "building $name"
    cmake -S "$source" -B "$work/build/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$staging" \
        -DCMAKE_PREFIX_PATH="$staging" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >>"$buildlog" 2>&1 || fail "configuring $name"
    cmake --build "$work/build/$name" -j"$jobs" >>"$buildlog" 2>&1 || fail "building $name"
    cmake --install "$work/build/$name" >>"$buildlog" 2>&1 || fail "installing $name"
}

mkdir -p "$work/src" "$work/build" "$staging"
# The toolchain file adds this prefix to its search roots: each library finds the ones before it.
export GLANCEWAY_WINDOWS_DEPS_PREFIX="$staging"
log "building the Windows libraries into $prefix (log: $buildlog)"

zlib=(-DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a")

build_cmake libpng "$(fetch_source libpng1.6)" "${zlib[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON

jpeg_source="$(fetch_source libjpeg-turbo)"
build_cmake libjpeg-turbo "$jpeg_source" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=nasm
# JUCE reads the library's internal declarations too (JPEG_INTERNALS), as Debian's -dev package
# allows by shipping jpegint.h.
cp "$jpeg_source/jpegint.h" "$staging/include/"
# libjpeg-turbo's jconfig.h leaves out its `boolean` typedef when <windows.h> came first (which
# typedefs its own); JUCE includes jpeglib.h inside a namespace of its own after <windows.h>, and
# then finds no `boolean` there. Keep the typedef whatever came first.
jconfig="$staging/include/jconfig.h"
python3 - "$jconfig" <<'PY' || fail "adjusting jconfig.h"
import re, sys
path = sys.argv[1]
text = open(path).read()
fixed, n = re.subn(r'#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)[^\n]*\n#endif[^\n]*', r'\1', text)
if n != 1:
    sys.exit("jconfig.h: the boolean guard was not found")
open(path, 'w').write(fixed)
PY

build_cmake libogg "$(fetch_source libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build_cmake libvorbis "$(fetch_source libvorbis)" -DBUILD_TESTING=OFF
# Without stack protection and fortified calls: for them FLAC's target would link MinGW's libssp in a
# way that turns the rest of the module's link over to import libraries (libstdc++-6.dll and more).
build_cmake flac "$(fetch_source flac)" \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

build_cmake googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
# Its version comes from git tags, which a source package has none of (Debian passes it the same
# way); std::regex is there, which a cross build cannot find out by running the check.
benchmark_source="$(fetch_source benchmark)"
build_cmake benchmark "$benchmark_source" \
    -DGIT_VERSION="$(basename "$benchmark_source" | sed 's/^benchmark-//')" -DRUN_HAVE_STD_REGEX=0 \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF

# Only complete builds are ever used: the staging prefix becomes the cache entry in one rename.
rm -rf "$prefix"
mv "$staging" "$prefix"
touch "$prefix/.complete"
log "done in $((SECONDS - started)) s"
echo "$prefix"
