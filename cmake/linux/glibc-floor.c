/* What Debian 12's static C++ library (libstdc++.a, built against glibc 2.36) asks of the C
   library beyond glibc 2.31, the oldest C library the portable Linux build runs on. Linked into
   every binary of that build (cmake/toolchains/linux-portable.cmake), hidden: each binary keeps its
   own, and a newer C library's are never bound in their place. */

#include <stdlib.h>
#include <unistd.h>

/* glibc 2.32 sets this while a process has one thread, and the C++ library then skips atomic
   operations on reference counts. Never set here: the C++ library always takes the safe,
   multi-threaded path, as it does with a C library that lacks the flag. */
__attribute__ ((visibility ("hidden"))) char __libc_single_threaded = 0;

/* glibc 2.36's random numbers for std::random_device, from the kernel's generator as glibc's own.
   Like glibc's, it never returns an error: without randomness it stops the process. */
__attribute__ ((visibility ("hidden"))) unsigned int arc4random (void)
{
    unsigned int value;
    if (getentropy (&value, sizeof value) != 0)
        abort();
    return value;
}
