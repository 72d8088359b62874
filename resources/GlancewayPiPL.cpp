// The module's registration resource ("PIPL", id 16000): 142 bytes, little-endian. Four-character
// codes are stored as 32-bit integers, so their bytes appear reversed.
#include <aegp/PiPLResource.h>

#define GW_4CC(a, b, c, d) d, c, b, a
#define GW_U32(v) (unsigned char) ((v) & 0xff), (unsigned char) (((v) >> 8) & 0xff), \
                  (unsigned char) (((v) >> 16) & 0xff), (unsigned char) (((v) >> 24) & 0xff)

// version 1.1.0, release stage, build 0: major << 19 | minor << 15 | fix << 11 | stage << 9 | build
#define GW_PIPL_VERSION ((1u << 19) | (1u << 15) | (0u << 11) | (3u << 9) | 0u)

extern "C" AEGP_PIPL_RESOURCE const unsigned char GlancewayPiPL[142] =
{
    1, 0,                                   // resource version
    GW_U32 (0),                             // reserved
    GW_U32 (5),                             // number of properties

    GW_4CC ('8','B','I','M'), GW_4CC ('k','i','n','d'), GW_U32 (0), GW_U32 (4),
        GW_4CC ('A','E','g','x'),

    GW_4CC ('8','B','I','M'), GW_4CC ('n','a','m','e'), GW_U32 (0), GW_U32 (12),
        9, 'G','l','a','n','c','e','w','a','y', 0, 0,

    GW_4CC ('8','B','I','M'), GW_4CC ('c','a','t','g'), GW_U32 (0), GW_U32 (16),
        14, 'G','e','n','e','r','a','l',' ','P','l','u','g','i','n', 0,

    GW_4CC ('8','B','I','M'), GW_4CC ('v','e','r','s'), GW_U32 (0), GW_U32 (4),
        GW_U32 (GW_PIPL_VERSION),

    GW_4CC ('8','B','I','M'), GW_4CC ('8','6','6','4'), GW_U32 (0), GW_U32 (16),
        'E','n','t','r','y','P','o','i','n','t','F','u','n','c', 0, 0
};

static_assert (sizeof (GlancewayPiPL) == 142, "the registration resource is 142 bytes");
