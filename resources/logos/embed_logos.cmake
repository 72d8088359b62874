# Writes GlancewayLogos.cpp, as make_logos.cpp does, from the pictures kept in this folder.
set(_logos_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(_logos_cpp "")
foreach(_pair "updateLogoPng;update_logo.png" "aboutLogoJpg;about_logo.jpg")
    list(GET _pair 0 _name)
    list(GET _pair 1 _file)
    set(_path ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_path})
    file(READ ${_path} _hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    string(REGEX REPLACE "((0x..,){20})" "\\1\n    " _bytes "${_bytes}")
    string(APPEND _logos_cpp "const unsigned char ${_name}[] =\n{\n    ${_bytes}\n};\n\n"
                             "const int ${_name}Size = (int) sizeof (${_name});\n\n")
endforeach()

file(CONFIGURE OUTPUT ${_logos_dir}/GlancewayLogos.cpp CONTENT
"// Written by resources/logos/embed_logos.cmake from the pictures beside it; do not edit.
#include \"GlancewayLogos.h\"

namespace GlancewayLogos
{

@_logos_cpp@}
" @ONLY)

target_sources(glanceway_resources PRIVATE ${_logos_dir}/GlancewayLogos.cpp)
