# Cross build for 64-bit Windows with Debian's MinGW-w64 GCC (posix threads, for std::thread,
# std::mutex and std::async), used by the Windows build folder and by scripts/windows-deps.sh for
# the libraries it builds:
#     cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 6.1)

set(_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)
set(CMAKE_AR ${_mingw_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw_triple}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_OBJCOPY ${_mingw_triple}-objcopy CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_mingw_triple}-objdump CACHE FILEPATH "")

# Headers and libraries come from the MinGW tree and from the prefix of the libraries built for
# Windows (scripts/windows-deps.sh), never from the Linux system; programs run on this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
if(DEFINED ENV{GLANCEWAY_WINDOWS_DEPS_PREFIX})
    list(APPEND CMAKE_FIND_ROOT_PATH "$ENV{GLANCEWAY_WINDOWS_DEPS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; big objects for JUCE's largest translation units.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -Wa,-mbig-obj")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
