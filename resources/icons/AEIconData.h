#pragma once

#include <cstddef>

/*  The icon set's PNG files, embedded by the build (resources/icons/CMakeLists.txt) from
    resources/icons/png/, which make_icons.py draws. Read only through AEIcons.
*/
namespace AEIconData
{
    struct Entry
    {
        const unsigned char* data;
        std::size_t size;
    };

    constexpr int numTypes = 11;
    constexpr int numSets = 2;      // 0 dark interface, 1 light interface
    constexpr int numStates = 2;    // 0 normal, 1 hover

    /** Indexed [type][set][state], types in AEIcons::IconType order. */
    extern const Entry images[numTypes][numSets][numStates];
}
