// CBucket: the pool-error flag and the corruption report shared by every pool.
#include "Platform/CBucket.h"

int Bucket_PoolError = 0;

// A free list that leaves its pool means memory was written after being freed: the
// process cannot go on safely, so it stops with a fault.
void Bucket_ReportCorruption()
{
    if (Bucket_PoolError == 0)
        Bucket_PoolError = 1;
    std::abort();
}
