// Requests of the sound manager's channels.
#include "game/shapes/SoundRequests.h"

void Game_RequestSound(GameVariable channelFlag, GameSoundHit hit)
{
    const int32_t audio = Game_Object(OBJ_audio_task);
    Game_SetVarOn(audio, channelFlag, 1);
    if (hit == GameSoundHit::Counted)
        Game_SetVarOn(audio, VAR_audio_03_overlap, Game_FirstVarOr(audio, VAR_audio_03_overlap, 0) + 1);
}
