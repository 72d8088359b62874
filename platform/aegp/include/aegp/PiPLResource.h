/*
    Where a module keeps its registration resource. On Windows it is a resource of type "PIPL"
    compiled from the resource script; in a Linux module it is the allocated ELF section ".pipl",
    which the stand-in host reads from the file without running the module.
*/
#pragma once

#define AEGP_PIPL_SECTION_NAME ".pipl"
#define AEGP_PIPL_RESOURCE __attribute__((section(AEGP_PIPL_SECTION_NAME), used, aligned(4)))
