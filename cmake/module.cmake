# Glanceway.aex: the module the host loads. JUCE and the product code are linked in; only
# EntryPointFunc leaves it. The registration resource is the same 142 bytes on both platforms
# (resources/GlancewayPiPL.cpp): an ELF section on Linux, a "PIPL" resource on Windows.
if(WIN32)
    include(cmake/module_windows.cmake)
    return()
endif()

# Linux: a shared object with hidden symbols; the version script lets only EntryPointFunc out, and
# --no-undefined makes a missing library a link error rather than a failed dlopen.
add_library(Glanceway MODULE
    preview_panel/GlancewayEntryPoint.cpp
    resources/GlancewayPiPL.cpp)
set_target_properties(Glanceway PROPERTIES
    PREFIX ""
    OUTPUT_NAME "Glanceway"
    SUFFIX ".aex"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_compile_options(Glanceway PRIVATE -fno-gnu-unique)
target_link_libraries(Glanceway PRIVATE
    ${GLANCEWAY_PRODUCT_LIBRARIES}
    $<LINK_LIBRARY:WHOLE_ARCHIVE,glanceway_module_glue>
    $<LINK_LIBRARY:WHOLE_ARCHIVE,glanceway_virtual_audio_glue>
    glanceway_juce)
# Every product library whole, wherever it comes in the link (each also reaches the module through
# the ones above it).
string(REPLACE ";" "," _glanceway_whole "${GLANCEWAY_PRODUCT_LIBRARIES}")
set_property(TARGET Glanceway PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${_glanceway_whole}")
target_link_options(Glanceway PRIVATE
    -Wl,--no-undefined
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/resources/Glanceway.map)
set_property(TARGET Glanceway APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/resources/Glanceway.map)
