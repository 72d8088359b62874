# The product's code is one static library per product folder. Each links only the folders below
# it, so a header of a higher folder is not on a lower folder's include path and an upward include
# does not compile (tests/layering shows it). From the bottom up:
#
#   glanceway_resources         resources/                 icon data, logos, the product's name
#   glanceway_preview_settings  preview_panel/settings/    the preview settings and their document
#   glanceway_plugin_library    plugin_library/            host, events, ui
#   glanceway_media             media/                     video and audio players
#   glanceway_update_check      update_check/              web-service client, update dialog
#   glanceway_preview_panel     preview_panel/             plug-in object, panel, content, About
#
# The module links the top whole (cmake/module.cmake); tests and benchmarks link the folder they
# exercise, or glanceway_core (all of it) when they drive the product entire.
function(glanceway_product_library name)
    add_library(${name} STATIC)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${name} PRIVATE -fno-gnu-unique -Wall -Wextra -Wno-unused-parameter)
    target_link_libraries(${name} PUBLIC glanceway_juce)
    if(NOT WIN32)
        target_compile_definitions(${name} PUBLIC GLANCEWAY_LINUX=1)
    endif()
endfunction()

# The product folders, each linked whole into the module: what the link would otherwise leave out
# (objects reached only by the stand-in glue, or by nothing) must stay as it is on both platforms.
set(GLANCEWAY_PRODUCT_LIBRARIES
    glanceway_preview_panel glanceway_update_check glanceway_media
    glanceway_plugin_library glanceway_preview_settings glanceway_resources)
