// Sound_Main: the legacy sound layer (only what other modules ask of it so far).
#include "Files/Sound/Sound_Main.h"

int32_t Sound_Find(const char*)
{
    return -1;
}
