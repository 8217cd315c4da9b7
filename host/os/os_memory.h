// Memory hints to the system.
#pragma once

#include <cstddef>

// Asks that a large block a read is about to fill be backed by 2 MB pages where the system
// offers them (a hint: the block stays as it is where it does not). Only the 2 MB-aligned part
// of a block of 8 MB or more is asked for: the first touch of each 4 KB page, its accounting,
// its translation misses while the bytes are walked and its release cost more than the copy
// into it.
void OS_AskForLargePages(void* block, size_t bytes);
