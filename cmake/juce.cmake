# JUCE 7.0.5 from Debian, compiled once into a static, position-independent library with hidden
# symbols. The module links it so that no JUCE symbol leaves Glanceway.aex; the tests link it too.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLANCEWAY_SYSLIBS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisenc vorbisfile ogg zlib libcurl freetype2 fontconfig alsa x11)

add_library(glanceway_juce STATIC)
set_target_properties(glanceway_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(glanceway_juce PRIVATE -fno-gnu-unique -w)
target_link_libraries(glanceway_juce
    PRIVATE
        juce::juce_core juce::juce_data_structures juce::juce_events juce::juce_graphics
        juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
        juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils
    PUBLIC
        PkgConfig::GLANCEWAY_SYSLIBS dl pthread rt)
target_compile_definitions(glanceway_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=0
        JUCE_USE_XSHM=1
        JUCE_USE_XRENDER=0
        JUCE_USE_XCURSOR=1
        JUCE_JACK=0
        JUCE_ALSA=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_USE_WINDOWS_MEDIA_FORMAT=0
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0)
set(_glanceway_juce_modules juce_core juce_data_structures juce_events juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils)
foreach(_m IN LISTS _glanceway_juce_modules)
    target_compile_definitions(glanceway_juce PUBLIC JUCE_MODULE_AVAILABLE_${_m}=1)
endforeach()
target_include_directories(glanceway_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})

# JUCE's bundled codec glue shifts negative samples left (well defined on every compiler we use,
# but undefined in the letter of C++); keep that one check out of the library we do not maintain.
if(GLANCEWAY_SANITIZE)
    target_compile_options(glanceway_juce PRIVATE -fno-sanitize=shift-base)
endif()
