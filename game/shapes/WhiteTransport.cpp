// The white-fade transport to another room.
#include "game/shapes/WhiteTransport.h"

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/ScreenVeil.h"

namespace
{
// The fade grows this much a step up to full white, then the room changes after this many
// steps at full white.
constexpr double TRANSPORT_FADE_STEP = 0.5;
constexpr int TRANSPORT_FADE_FULL = 100;
constexpr int TRANSPORT_HOLD = 10;
} // namespace

bool Game_TransportStep(CInstance* self, CInstance* other, int room, int arrival)
{
    Game_Global(VAR_music_play) = "0";
    GameValue& fade = Game_Var(self, VAR_trans_count);
    GameValue& held = Game_Var(self, VAR_trans_inval);
    if (fade < TRANSPORT_FADE_FULL)
        fade += TRANSPORT_FADE_STEP;
    else
        held += 1;
    if (!(held >= TRANSPORT_HOLD)) return false;
    Game_Global(VAR_mapchange_pos) = arrival;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    Game_SetVarOn(Game_Object(OBJ_stage_task), VAR_goto_room, room);
    Game_Call(self, other, FN_room_goto, room);
    return true;
}

void Game_DrawTransport(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_transport).Bool()) return;
    Game_DrawWhiteVeil(self, other, Game_Var(self, VAR_trans_count));
}
