/* Preloaded into a test's child process: getaddrinfo for the one name given in
   GLANCEWAY_HELD_NAME is held for GLANCEWAY_HELD_MS milliseconds and then fails, as a resolver
   that never answers would; every other name goes to the system's getaddrinfo. It also makes the
   child's standard output line-buffered, so that the test sees each line when it is printed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*GetAddrInfo) (const char*, const char*, const struct addrinfo*, struct addrinfo**);

__attribute__((constructor)) static void lineBufferedOutput (void)
{
    setvbuf (stdout, NULL, _IOLBF, 0);
}

int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    const char* held = getenv ("GLANCEWAY_HELD_NAME");

    if (node != NULL && held != NULL && strcmp (node, held) == 0)
    {
        const char* ms = getenv ("GLANCEWAY_HELD_MS");
        const long holdMs = ms != NULL ? atol (ms) : 15000;
        struct timespec pause = { holdMs / 1000, (holdMs % 1000) * 1000000L };

        fprintf (stderr, "lookup-shim: holding %s\n", node);
        while (nanosleep (&pause, &pause) != 0) {}
        fprintf (stderr, "lookup-shim: released %s\n", node);
        return EAI_NONAME;
    }

    GetAddrInfo next = (GetAddrInfo) dlsym (RTLD_NEXT, "getaddrinfo");
    return next != NULL ? next (node, service, hints, result) : EAI_FAIL;
}
