// A one-frame room: the first time its holder is drawn, the game moves on to the next room.
#include "game/runtime/Game_Runtime.h"

void psl_Object_collision_load_Create_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_collision_load_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_room_goto_next);
}

GAME_PRECREATE_INHERITED(collision_load)
