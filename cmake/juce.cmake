# JUCE 7.0.5 from Debian, compiled once into a static library with hidden symbols. The module links
# it so that no JUCE symbol leaves Glanceway.aex; the tests link it too. One module set and one set of
# settings for both builds; what differs is the platform back-ends and the libraries beneath them:
# on Linux the system's codec libraries, curl, X11 and ALSA; on Windows the codec libraries built
# for Windows (scripts/windows-deps.sh), WinINet for HTTP and the Win32, COM and audio system DLLs.
if(CMAKE_CROSSCOMPILING)
    # Debian's package config describes the module sources, the same for every target platform;
    # it lies outside the cross build's search roots.
    file(GLOB _glanceway_juce_config /usr/lib/*/cmake/JUCE-7.0.5)
    find_package(JUCE 7.0.5 CONFIG REQUIRED PATHS ${_glanceway_juce_config} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
else()
    find_package(JUCE 7.0.5 CONFIG REQUIRED)
endif()

set(_glanceway_juce_modules juce_core juce_data_structures juce_events juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils)

add_library(glanceway_juce STATIC)
set_target_properties(glanceway_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(glanceway_juce PRIVATE -fno-gnu-unique -w)
list(TRANSFORM _glanceway_juce_modules PREPEND juce:: OUTPUT_VARIABLE _glanceway_juce_targets)
target_link_libraries(glanceway_juce PRIVATE ${_glanceway_juce_targets})
target_compile_definitions(glanceway_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0)
foreach(_m IN LISTS _glanceway_juce_modules)
    target_compile_definitions(glanceway_juce PUBLIC JUCE_MODULE_AVAILABLE_${_m}=1)
endforeach()
target_include_directories(glanceway_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})

if(WIN32)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    find_package(Ogg CONFIG REQUIRED)
    find_package(Vorbis CONFIG REQUIRED)
    find_package(FLAC CONFIG REQUIRED)
    target_compile_definitions(glanceway_juce
        PUBLIC
            JUCE_USE_CURL=0           # HTTP through WinINet
            JUCE_WASAPI=1
            JUCE_DIRECTSOUND=1
            JUCE_ASIO=0
            JUCE_USE_WINRT_MIDI=0
            JUCE_USE_DIRECTWRITE=1)
    target_link_libraries(glanceway_juce
        PUBLIC
            PNG::PNG JPEG::JPEG FLAC::FLAC Vorbis::vorbisfile Vorbis::vorbisenc Vorbis::vorbis Ogg::ogg ZLIB::ZLIB
            ole32 oleaut32 uuid winmm wininet ws2_32 version imm32 shlwapi rpcrt4 comdlg32 gdi32 user32 shell32
            advapi32 wsock32 opengl32 dxgi dwrite d2d1 setupapi comctl32 winhttp ksuser)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GLANCEWAY_SYSLIBS REQUIRED IMPORTED_TARGET
        libpng libjpeg flac vorbis vorbisenc vorbisfile ogg zlib libcurl freetype2 fontconfig alsa x11)
    target_compile_definitions(glanceway_juce
        PUBLIC
            JUCE_USE_CURL=1
            JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
            JUCE_USE_XRANDR=1
            JUCE_USE_XINERAMA=0
            JUCE_USE_XSHM=1
            JUCE_USE_XRENDER=0
            JUCE_USE_XCURSOR=1
            JUCE_JACK=0
            JUCE_ALSA=1)
    target_link_libraries(glanceway_juce PUBLIC PkgConfig::GLANCEWAY_SYSLIBS dl pthread rt)
endif()

# JUCE's bundled codec glue shifts negative samples left (well defined on every compiler we use,
# but undefined in the letter of C++); keep that one check out of the library we do not maintain.
if(GLANCEWAY_SANITIZE)
    target_compile_options(glanceway_juce PRIVATE -fno-sanitize=shift-base)
endif()
