#pragma once

// The two logos, embedded by the build (resources/logos/CMakeLists.txt).
namespace GlancewayLogos
{
    /** The software-update dialog's logo: 128 x 128 RGBA PNG. */
    extern const unsigned char updateLogoPng[];
    extern const int updateLogoPngSize;

    /** The About box's logo: 150 x 251 baseline JPEG. */
    extern const unsigned char aboutLogoJpg[];
    extern const int aboutLogoJpgSize;
}
