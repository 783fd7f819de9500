/*
 * Asks glibc to return free heap memory; with other C libraries it does nothing.
 */
#include "FreeMemory.h"

#include <malloc.h>

namespace platform {

void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
