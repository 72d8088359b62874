# Windows: a PE32+ DLL, statically linked (no MinGW runtime DLL beside it). The module-definition
# file names the module "Glanceway.aex" in its export table and exports EntryPointFunc alone, at
# ordinal 1; the resource script gives it the registration resource as type "PIPL", id 16000,
# language 1033, whose bytes are taken at build time from the object of GlancewayPiPL.cpp.
# Debian's Python (its python3-pefile serves the module's tests too).
find_program(GLANCEWAY_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

add_library(glanceway_pipl_object OBJECT resources/GlancewayPiPL.cpp)
target_link_libraries(glanceway_pipl_object PRIVATE glanceway_aegp)

set(GLANCEWAY_PIPL_BIN ${CMAKE_BINARY_DIR}/GlancewayPiPL.bin)
add_custom_command(
    OUTPUT ${GLANCEWAY_PIPL_BIN}
    COMMAND ${GLANCEWAY_PYTHON} ${CMAKE_SOURCE_DIR}/resources/extract_pipl.py
            ${CMAKE_OBJCOPY} $<TARGET_OBJECTS:glanceway_pipl_object> ${GLANCEWAY_PIPL_BIN}
    DEPENDS glanceway_pipl_object $<TARGET_OBJECTS:glanceway_pipl_object> ${CMAKE_SOURCE_DIR}/resources/extract_pipl.py
    COMMENT "Taking the registration resource's bytes from GlancewayPiPL.cpp"
    VERBATIM)
add_custom_target(glanceway_pipl_bin DEPENDS ${GLANCEWAY_PIPL_BIN})

configure_file(resources/Glanceway.rc.in ${CMAKE_BINARY_DIR}/Glanceway.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/Glanceway.rc PROPERTIES OBJECT_DEPENDS ${GLANCEWAY_PIPL_BIN})

add_library(Glanceway MODULE
    preview_panel/GlancewayEntryPoint.cpp
    ${CMAKE_BINARY_DIR}/Glanceway.rc
    resources/Glanceway.def)
add_dependencies(Glanceway glanceway_pipl_bin)
set_target_properties(Glanceway PROPERTIES
    PREFIX ""
    OUTPUT_NAME "Glanceway"
    SUFFIX ".aex"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(Glanceway PRIVATE ${GLANCEWAY_PRODUCT_LIBRARIES} glanceway_juce)
string(REPLACE ";" "," _glanceway_whole "${GLANCEWAY_PRODUCT_LIBRARIES}")
set_property(TARGET Glanceway PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${_glanceway_whole}")
target_link_options(Glanceway PRIVATE -static -Wl,--no-undefined)
