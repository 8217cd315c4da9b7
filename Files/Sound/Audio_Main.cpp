// Audio_Main: the newer audio layer (only what other modules ask of it so far).
#include "Files/Sound/Audio_Main.h"

bool NewAudioOption = false;

int32_t Audio_FindByName(const char*)
{
    return -1;
}
