# The Windows build (a MinGW-w64 cross build: cmake/mingw-w64-x86_64.cmake). The libraries that
# Debian ships no Windows package of are built by scripts/windows-deps.sh into a cache outside the
# build tree; configuring runs it, which is quick once the cache holds the current build.
if(NOT MINGW OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    message(FATAL_ERROR "The Windows build is a 64-bit MinGW-w64 cross build: configure it with "
                        "-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
endif()
if(GLANCEWAY_SANITIZE)
    message(FATAL_ERROR "The sanitisers are not available for the MinGW-w64 build")
endif()

execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/windows-deps.sh
    OUTPUT_VARIABLE _glanceway_deps_output
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _glanceway_deps_result)
if(NOT _glanceway_deps_result EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps.sh failed: the Windows libraries could not be built")
endif()
string(REGEX REPLACE ".*\n" "" GLANCEWAY_WINDOWS_DEPS_PREFIX "${_glanceway_deps_output}")
message(STATUS "Windows libraries: ${GLANCEWAY_WINDOWS_DEPS_PREFIX}")
# A rebuilt cache entry has a new folder: forget what earlier runs found in the old one.
if(DEFINED CACHE{GLANCEWAY_WINDOWS_DEPS_PREFIX_USED}
   AND NOT GLANCEWAY_WINDOWS_DEPS_PREFIX_USED STREQUAL GLANCEWAY_WINDOWS_DEPS_PREFIX)
    get_property(_glanceway_cache_names DIRECTORY PROPERTY CACHE_VARIABLES)
    foreach(_name IN LISTS _glanceway_cache_names)
        string(FIND "${${_name}}" "${GLANCEWAY_WINDOWS_DEPS_PREFIX_USED}" _at)
        if(_at GREATER_EQUAL 0 AND NOT _name STREQUAL "GLANCEWAY_WINDOWS_DEPS_PREFIX_USED")
            unset(${_name} CACHE)
        endif()
    endforeach()
endif()
set(GLANCEWAY_WINDOWS_DEPS_PREFIX_USED "${GLANCEWAY_WINDOWS_DEPS_PREFIX}" CACHE INTERNAL "")
list(APPEND CMAKE_FIND_ROOT_PATH "${GLANCEWAY_WINDOWS_DEPS_PREFIX}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/scripts/windows-deps.sh ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)

# Static archives only (not the import libraries beside them): nothing but system DLLs is needed
# beside the module.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

enable_language(RC)

# The DirectShow, Media Foundation and COM interface ids the video back-end uses.
add_library(glanceway_directshow_libs INTERFACE)
target_link_libraries(glanceway_directshow_libs INTERFACE strmiids mfuuid ole32 oleaut32 uuid)
