#include "platform/heaprelease.h"

#include <malloc.h>

void HeapRelease::LimitArenas(int arenas)
{
    if (arenas > 0)
        mallopt(M_ARENA_MAX, arenas);
}

bool HeapRelease::Trim() { return malloc_trim(0) != 0; }
