// Interface ids that the Windows headers declare but no MinGW import library defines.
#include "DirectShowInterface.h"

#ifdef _WIN32
extern "C" const IID IID_IMFVideoDisplayControl =
    { 0xA490B1E4, 0xAB84, 0x4D31, { 0xA1, 0xB2, 0x18, 0x1E, 0x03, 0xB1, 0x07, 0x7A } };
#endif
